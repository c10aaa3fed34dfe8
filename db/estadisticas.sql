-- The statistics database: its own configuration table.
CREATE TABLE IF NOT EXISTS TA_CONFIGURACION (
  Clave            VARCHAR(100) COLLATE KV NOT NULL PRIMARY KEY,
  Valor            VARCHAR(1000) COLLATE KV,
  ValorAux         VARCHAR(1000) COLLATE KV,
  Grupo            VARCHAR(50) COLLATE KV,
  PoliticaNegocio  BIT DEFAULT 0
);
