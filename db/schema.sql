-- The family's tables and views that this program reads and writes, for the
-- embedded engine. Views of the server are tables here, with the columns
-- used. Every text column compares as the server does (collation KV:
-- without regard to case, trailing blanks ignored).

CREATE TABLE IF NOT EXISTS TA_CONFIGURACION (
  Clave            VARCHAR(100) COLLATE KV NOT NULL PRIMARY KEY,
  Valor            VARCHAR(1000) COLLATE KV,
  ValorAux         VARCHAR(1000) COLLATE KV,
  Grupo            VARCHAR(50) COLLATE KV,
  PoliticaNegocio  BIT DEFAULT 0
);

CREATE TABLE IF NOT EXISTS Control_Acceso (
  Id            INTEGER PRIMARY KEY AUTOINCREMENT,
  Maquina       VARCHAR(50) COLLATE KV,
  Usuario       VARCHAR(50) COLLATE KV,
  Formulario    VARCHAR(100) COLLATE KV,
  Tarea         VARCHAR(100) COLLATE KV,
  Ingreso       VARCHAR(20) COLLATE KV,
  NombreUsuario VARCHAR(50) COLLATE KV
);

CREATE TABLE IF NOT EXISTS AUX_ERR (
  Id          INTEGER PRIMARY KEY AUTOINCREMENT,
  Proceso     VARCHAR(100) COLLATE KV,
  fecha       VARCHAR(20) COLLATE KV,
  Error       INTEGER,
  Descripcion VARCHAR(250) COLLATE KV,
  sql         TEXT COLLATE KV,
  PC          VARCHAR(50) COLLATE KV,
  Usuario     VARCHAR(50) COLLATE KV
);

CREATE TABLE IF NOT EXISTS TA_TAREAS (
  USUARIO VARCHAR(50) COLLATE KV NOT NULL,
  TAREA   VARCHAR(20) COLLATE KV NOT NULL,
  PRIMARY KEY (USUARIO, TAREA)
);

CREATE TABLE IF NOT EXISTS TA_MENU (
  Clave   VARCHAR(20) COLLATE KV NOT NULL PRIMARY KEY,
  Proceso VARCHAR(200) COLLATE KV,
  Nombre  VARCHAR(100) COLLATE KV
);

CREATE TABLE IF NOT EXISTS ta_usuarios (
  Nombre           VARCHAR(50) COLLATE KV NOT NULL PRIMARY KEY,
  UNegocio         VARCHAR(4) COLLATE KV,
  verproforma      BIT DEFAULT 0,
  -- The user's own sending account: server kind ("Gmail", "Hotmail",
  -- "Otro"), login, password, host for "Otro" and sender address.
  eMail_Server     VARCHAR(20) COLLATE KV,
  email_usuario    VARCHAR(200) COLLATE KV,
  email_Password   VARCHAR(200) COLLATE KV,
  email_ServerOtro VARCHAR(200) COLLATE KV,
  email_De         VARCHAR(200) COLLATE KV
);

-- Logins checked by the embedded engine: PBKDF2-HMAC-SHA256 of the password
-- with SAL as its salt, kept as "pbkdf2-sha256$<iterations>$<hash in base64>"
-- (an older row's hexadecimal SHA-256 of SAL, ":" and the password is
-- rewritten so at its next login).
CREATE TABLE IF NOT EXISTS KV_LOGINS (
  USUARIO    VARCHAR(50) COLLATE KV NOT NULL PRIMARY KEY,
  SAL        VARCHAR(64) COLLATE KV NOT NULL,
  CLAVE_HASH VARCHAR(100) COLLATE KV NOT NULL
);

CREATE TABLE IF NOT EXISTS TA_REPORTES (
  NOMBRE   VARCHAR(200) COLLATE KV NOT NULL PRIMARY KEY,
  Archivo  VARCHAR(255) COLLATE KV,
  Archivo2 VARCHAR(255) COLLATE KV,
  Archivo3 VARCHAR(255) COLLATE KV,
  Archivo4 VARCHAR(255) COLLATE KV
);

CREATE TABLE IF NOT EXISTS TA_UNEGOCIOS (
  Codigo      VARCHAR(4) COLLATE KV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(100) COLLATE KV
);

CREATE TABLE IF NOT EXISTS VT_PROVEEDORES (
  CODIGO        VARCHAR(15) COLLATE KV NOT NULL PRIMARY KEY,
  DESCRIPCION   VARCHAR(100) COLLATE KV,
  RAZON_SOCIAL  VARCHAR(100) COLLATE KV,
  Dada_De_Baja  BIT NOT NULL DEFAULT 0,
  CUIT          VARCHAR(13) COLLATE KV,
  LOCALIDAD     VARCHAR(60) COLLATE KV,
  TELEFONO      VARCHAR(40) COLLATE KV,
  EMAIL         VARCHAR(200) COLLATE KV
);

CREATE TABLE IF NOT EXISTS VT_CLIENTES (
  CODIGO        VARCHAR(15) COLLATE KV NOT NULL PRIMARY KEY,
  DESCRIPCION   VARCHAR(100) COLLATE KV,
  RAZON_SOCIAL  VARCHAR(100) COLLATE KV,
  CONTACTO      VARCHAR(100) COLLATE KV,
  Dada_De_Baja  BIT NOT NULL DEFAULT 0,
  CUIT          VARCHAR(13) COLLATE KV,
  LOCALIDAD     VARCHAR(60) COLLATE KV,
  TELEFONO      VARCHAR(40) COLLATE KV,
  EMAIL         VARCHAR(200) COLLATE KV
);

CREATE TABLE IF NOT EXISTS V_MA_ARTICULOS (
  IDARTICULO       VARCHAR(25) COLLATE KV NOT NULL PRIMARY KEY,
  DESCRIPCION      VARCHAR(100) COLLATE KV,
  CUENTAPROVEEDOR  VARCHAR(15) COLLATE KV REFERENCES VT_PROVEEDORES(CODIGO),
  FAMILIA          VARCHAR(10) COLLATE KV,
  UNIDAD           VARCHAR(4) COLLATE KV,
  PRECIO           NUMERIC(18,4) DEFAULT 0,
  STOCK            NUMERIC(18,4) DEFAULT 0,
  PUNTOPEDIDO      NUMERIC(18,4) DEFAULT 0,
  SUSPENDIDO       BIT NOT NULL DEFAULT 0,
  -- Voucher printing: the supplier's own code of the article, the article
  -- category, weighed articles and the kitchen ("C") and bar ("B") routing
  -- letters of the kitchen-printer ticket.
  CodigoArtProveedor VARCHAR(25) COLLATE KV,
  idrubro          VARCHAR(4) COLLATE KV,
  Pesable          BIT DEFAULT 0,
  talledefault     VARCHAR(10) COLLATE KV
);
CREATE INDEX IF NOT EXISTS IX_ARTICULOS_PROVEEDOR ON V_MA_ARTICULOS (CUENTAPROVEEDOR);

-- Stock movements: one row per article of a voucher; CANTIDAD is positive
-- for incoming and negative for outgoing goods.
CREATE TABLE IF NOT EXISTS V_MV_STOCK (
  IDMOVIMIENTO  INTEGER PRIMARY KEY AUTOINCREMENT,
  FECHA         DATETIME NOT NULL,
  TC            VARCHAR(4) COLLATE KV,
  IDCOMPROBANTE VARCHAR(13) COLLATE KV,
  IDARTICULO    VARCHAR(25) COLLATE KV NOT NULL REFERENCES V_MA_ARTICULOS(IDARTICULO),
  DEPOSITO      VARCHAR(4) COLLATE KV,
  CANTIDAD      NUMERIC(18,4) NOT NULL DEFAULT 0,
  COSTO         NUMERIC(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_STOCK_FECHA ON V_MV_STOCK (FECHA);
CREATE INDEX IF NOT EXISTS IX_STOCK_ARTICULO ON V_MV_STOCK (IDARTICULO, FECHA);

-- Lookups: product families, cost centres, accounts, positions, and the
-- stock shortages reported from the article lookup.
CREATE TABLE IF NOT EXISTS V_TA_FAMILIAS (
  IdFamilia   VARCHAR(10) COLLATE KV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(100) COLLATE KV
);

CREATE TABLE IF NOT EXISTS TA_CCOSTO (
  CODIGO      VARCHAR(15) COLLATE KV NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(100) COLLATE KV
);

CREATE TABLE IF NOT EXISTS MA_POSICIONES (
  IDPOSICION  VARCHAR(15) COLLATE KV NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(100) COLLATE KV
);

CREATE TABLE IF NOT EXISTS V_MV_FALTANTES (
  Id          INTEGER PRIMARY KEY AUTOINCREMENT,
  FechaHora   DATETIME,
  IdArticulo  VARCHAR(25) COLLATE KV,
  Descripcion VARCHAR(100) COLLATE KV,
  Usuario     VARCHAR(50) COLLATE KV
);

-- Chart of accounts: an account may also be typed by its optional code.
-- MedioDePago marks the means of payment ("EF" cash, "CH" cheque, "DB"
-- debit, "TJ" card; "RI", "RG", "RB", "RO" retentions; Null for the rest);
-- TipoVista "BC" marks the bank-cheque accounts.
CREATE TABLE IF NOT EXISTS MA_CUENTAS (
  Codigo         VARCHAR(15) COLLATE KV NOT NULL PRIMARY KEY,
  CodigoOpcional VARCHAR(15) COLLATE KV,
  Descripcion    VARCHAR(100) COLLATE KV,
  MedioDePago    VARCHAR(2) COLLATE KV,
  TipoVista      VARCHAR(2) COLLATE KV
);
CREATE INDEX IF NOT EXISTS IX_CUENTAS_OPCIONAL ON MA_CUENTAS (CodigoOpcional);

-- Voucher types: the area (SISTEMA) each type code belongs to ("Compras"
-- for purchases).
CREATE TABLE IF NOT EXISTS V_TA_CPTE (
  Codigo      VARCHAR(4) COLLATE KV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(100) COLLATE KV,
  SISTEMA     VARCHAR(50) COLLATE KV
);

-- Voucher headers, with the business unit of each voucher. A voucher is
-- named by its type, its 13-character id (point of sale, number, letter) and
-- its complement; ID numbers the rows for lists of vouchers.
CREATE TABLE IF NOT EXISTS V_MV_CPTE (
  ID            INTEGER PRIMARY KEY AUTOINCREMENT,
  TC            VARCHAR(4) COLLATE KV NOT NULL,
  IDCOMPROBANTE VARCHAR(13) COLLATE KV NOT NULL,
  IDCOMPLEMENTO INTEGER NOT NULL DEFAULT 0,
  FECHA         DATETIME,
  CUENTA        VARCHAR(20) COLLATE KV,
  UNEGOCIO      VARCHAR(4) COLLATE KV,
  -- Customer, totals and currency (code "1" or empty: pesos).
  Nombre        VARCHAR(100) COLLATE KV,
  condicionIVA  VARCHAR(4) COLLATE KV,
  documentotipo VARCHAR(4) COLLATE KV,
  DOCUMENTONUMERO VARCHAR(20) COLLATE KV,
  Importe       NUMERIC(18,4) DEFAULT 0,
  Importe_S_IVA NUMERIC(18,4) DEFAULT 0,
  Moneda        VARCHAR(4) COLLATE KV,
  -- Tax-agency voucher type (201 to 213: credit invoices).
  CodCpteAfip   INTEGER,
  -- The voucher this one was made from (a delivery note from an order).
  TcOrigen      VARCHAR(4) COLLATE KV,
  ComprobanteOrigen VARCHAR(13) COLLATE KV,
  -- Kitchen orders: table number and waiter.
  transporte    VARCHAR(50) COLLATE KV,
  IdVendedor    VARCHAR(15) COLLATE KV,
  UNIQUE (TC, IDCOMPROBANTE, IDCOMPLEMENTO)
);

-- Electronic vouchers (authorised by the tax agency).
CREATE TABLE IF NOT EXISTS V_MV_CPTE_ELECTRONICOS (
  TC            VARCHAR(4) COLLATE KV NOT NULL,
  IDCOMPROBANTE VARCHAR(13) COLLATE KV NOT NULL,
  fecha_CPTE    VARCHAR(20) COLLATE KV,
  CAE           VARCHAR(20) COLLATE KV,
  PRIMARY KEY (TC, IDCOMPROBANTE)
);

-- Business units: company name and tax number, point of sale, electronic forms and the folder of the
-- unit's report forms.
CREATE TABLE IF NOT EXISTS V_TA_UNIDADNEGOCIO (
  CODIGO       VARCHAR(4) COLLATE KV NOT NULL PRIMARY KEY,
  DESCRIPCION  VARCHAR(100) COLLATE KV,
  PDV          VARCHAR(4) COLLATE KV,
  usaefc       BIT DEFAULT 0,
  ruta_reporte VARCHAR(255) COLLATE KV,
  razon_social VARCHAR(100) COLLATE KV,
  Cuit         VARCHAR(13) COLLATE KV
);

-- ---------------------------------------------------------------------------
-- Receipts and payment orders: applications of vouchers, accounting entries,
-- balances, purchase vouchers, banks and the retention and discount accounts.

-- Applications: the voucher TC/IDCOMPROBANTE applies IMPORTE to the origin
-- voucher TCO_ORIGEN/IDCOMPROBANTE_ORIGEN; TC_PRINT/IDCOMPROBANTE_PRINT is the
-- receipt or payment order that prints it (the voucher itself, or the receipt
-- in which a credit note was used as payment).
CREATE TABLE IF NOT EXISTS MV_APLICACION (
  ID                   INTEGER PRIMARY KEY AUTOINCREMENT,
  TC                   VARCHAR(4) COLLATE KV NOT NULL,
  IDCOMPROBANTE        VARCHAR(13) COLLATE KV NOT NULL,
  SUCURSAL             VARCHAR(4) COLLATE KV,
  NUMERO               VARCHAR(8) COLLATE KV,
  LETRA                VARCHAR(1) COLLATE KV,
  TCO_ORIGEN           VARCHAR(4) COLLATE KV,
  IDCOMPROBANTE_ORIGEN VARCHAR(13) COLLATE KV,
  SUCURSAL_ORIGEN      VARCHAR(4) COLLATE KV,
  NUMERO_ORIGEN        VARCHAR(8) COLLATE KV,
  LETRA_ORIGEN         VARCHAR(1) COLLATE KV,
  TC_PRINT             VARCHAR(4) COLLATE KV,
  IDCOMPROBANTE_PRINT  VARCHAR(13) COLLATE KV,
  CUENTA               VARCHAR(15) COLLATE KV,
  IMPORTE              NUMERIC(18,4) DEFAULT 0,
  FECHA                DATETIME
);
CREATE INDEX IF NOT EXISTS IX_APLICACION_PRINT ON MV_APLICACION (TC_PRINT, IDCOMPROBANTE_PRINT);
CREATE INDEX IF NOT EXISTS IX_APLICACION_ORIGEN ON MV_APLICACION (SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN);

-- Accounting entries: one row per line of a voucher's entry. CABIMPORTE is
-- the voucher's total; the cheque (bank, number, due date, own cheque), card
-- (coupon, member, instalments) and remark columns describe a means of
-- payment.
CREATE TABLE IF NOT EXISTS MV_ASIENTOS (
  ID                     INTEGER PRIMARY KEY AUTOINCREMENT,
  TC                     VARCHAR(4) COLLATE KV NOT NULL,
  SUCURSAL               VARCHAR(4) COLLATE KV NOT NULL,
  NUMERO                 VARCHAR(8) COLLATE KV NOT NULL,
  LETRA                  VARCHAR(1) COLLATE KV NOT NULL,
  FECHA                  DATETIME,
  FECHASUBDIARIO         DATETIME,
  "NUMERO ASIENTO"       INTEGER,
  MES_OPERATIVO          INTEGER,
  PERIODO                INTEGER DEFAULT 0,
  CUENTA                 VARCHAR(15) COLLATE KV,
  "DEBE-HABER"           VARCHAR(1) COLLATE KV,
  IMPORTE                NUMERIC(18,4),
  CABIMPORTE             NUMERIC(18,4),
  DETALLE                VARCHAR(200) COLLATE KV,
  CHPROPIO               BIT,
  NROCOMPROBANTEBANCARIO VARCHAR(30) COLLATE KV,
  IDBANCO                INTEGER,
  VENCIMIENTO            DATETIME,
  TJ_NROCUPON            VARCHAR(30) COLLATE KV,
  TJ_NROSOCIO            VARCHAR(30) COLLATE KV,
  TJ_CUOTAS              INTEGER,
  TJ_OBSERVACIONES       VARCHAR(200) COLLATE KV
);
CREATE INDEX IF NOT EXISTS IX_ASIENTOS_CPTE ON MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA);

-- Open balance of each origin voucher of an account.
CREATE TABLE IF NOT EXISTS VE_SALDOAPLICACION (
  TCO_ORIGEN      VARCHAR(4) COLLATE KV NOT NULL,
  SUCURSAL_ORIGEN VARCHAR(4) COLLATE KV NOT NULL,
  NUMERO_ORIGEN   VARCHAR(8) COLLATE KV NOT NULL,
  LETRA_ORIGEN    VARCHAR(1) COLLATE KV NOT NULL,
  CUENTA          VARCHAR(15) COLLATE KV NOT NULL,
  SALDO           NUMERIC(18,4) DEFAULT 0,
  PRIMARY KEY (TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, CUENTA)
);

-- Purchase vouchers (the vouchers of the "Compras" area).
CREATE TABLE IF NOT EXISTS C_MV_CPTE (
  ID            INTEGER PRIMARY KEY AUTOINCREMENT,
  TC            VARCHAR(4) COLLATE KV NOT NULL,
  IDCOMPROBANTE VARCHAR(13) COLLATE KV NOT NULL,
  IDCOMPLEMENTO INTEGER NOT NULL DEFAULT 0,
  FECHA         DATETIME,
  CUENTA        VARCHAR(15) COLLATE KV,
  IMPORTE       NUMERIC(18,4) DEFAULT 0,
  UNIQUE (TC, IDCOMPROBANTE, IDCOMPLEMENTO)
);

CREATE TABLE IF NOT EXISTS V_TA_BANCOS (
  IDBANCO     INTEGER NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(100) COLLATE KV
);

-- The retentions and the discount of a voucher's header (receipts and payment
-- orders print them when the voucher has no accounting entries).
ALTER TABLE V_MV_CPTE ADD COLUMN RetGan_Importe NUMERIC(18,4) DEFAULT 0;
ALTER TABLE V_MV_CPTE ADD COLUMN RetIVA_importe NUMERIC(18,4) DEFAULT 0;
ALTER TABLE V_MV_CPTE ADD COLUMN RETIBR_Importe NUMERIC(18,4) DEFAULT 0;
ALTER TABLE V_MV_CPTE ADD COLUMN retsuss_importe NUMERIC(18,4) DEFAULT 0;
ALTER TABLE V_MV_CPTE ADD COLUMN ImpDescuento1 NUMERIC(18,4) DEFAULT 0;

-- Retention and discount accounts of receipts (CB_) and payment orders
-- (PG_), with the general ones (CFI_) that stand in for an empty column.
CREATE TABLE IF NOT EXISTS TA_CUENTASIVA (
  ID           INTEGER PRIMARY KEY AUTOINCREMENT,
  CB_RETIVA    VARCHAR(15) COLLATE KV,
  CB_RETGAN    VARCHAR(15) COLLATE KV,
  CB_RETIB     VARCHAR(15) COLLATE KV,
  CB_DESCUENTO VARCHAR(15) COLLATE KV,
  PG_RETIVA    VARCHAR(15) COLLATE KV,
  PG_RETGAN    VARCHAR(15) COLLATE KV,
  PG_RETIB     VARCHAR(15) COLLATE KV,
  PG_DESCUENTO VARCHAR(15) COLLATE KV,
  CFI_RETPERC  VARCHAR(15) COLLATE KV,
  CFI_RETIGAN  VARCHAR(15) COLLATE KV,
  CFI_RETIBTOS VARCHAR(15) COLLATE KV
);

-- Sending log: one row per mail or WhatsApp link sent (or failed).
CREATE TABLE IF NOT EXISTS v_ma_emailmov (
  IdEmailMov      INTEGER PRIMARY KEY AUTOINCREMENT,
  De              VARCHAR(200) COLLATE KV,
  Para            VARCHAR(1000) COLLATE KV,
  Asunto          VARCHAR(500) COLLATE KV,
  Mensaje         TEXT COLLATE KV,
  adjunto         VARCHAR(2000) COLLATE KV,
  CodigoActivador VARCHAR(50) COLLATE KV,
  FechaHora       DATETIME,
  Usuario         VARCHAR(50) COLLATE KV,
  TC              VARCHAR(4) COLLATE KV,
  IdComprobante   VARCHAR(13) COLLATE KV,
  Status          VARCHAR(1000) COLLATE KV,
  Cuenta          VARCHAR(15) COLLATE KV,
  CuentaEmail     VARCHAR(200) COLLATE KV,
  Tipo            VARCHAR(1) COLLATE KV,
  contestadopor   VARCHAR(50) COLLATE KV,
  uidl            VARCHAR(200) COLLATE KV
);
CREATE INDEX IF NOT EXISTS IX_EMAILMOV_UIDL ON v_ma_emailmov (uidl);

-- Contacts of an account (customer or supplier).
CREATE TABLE IF NOT EXISTS ma_contactos (
  IdContacto         INTEGER PRIMARY KEY AUTOINCREMENT,
  cuentarel          VARCHAR(15) COLLATE KV NOT NULL,
  nombre_y_apellido  VARCHAR(100) COLLATE KV,
  telefono           VARCHAR(40) COLLATE KV,
  email              VARCHAR(200) COLLATE KV
);
CREATE INDEX IF NOT EXISTS IX_CONTACTOS_CUENTA ON ma_contactos (cuentarel);

-- Addresses offered by the recipient lookup of the sending window.
CREATE VIEW IF NOT EXISTS vt_e_mail AS
  SELECT CODIGO AS codigo, DESCRIPCION AS razonsocial, EMAIL AS email FROM VT_CLIENTES
   WHERE EMAIL IS NOT NULL AND EMAIL <> ''
  UNION ALL
  SELECT CODIGO, DESCRIPCION, EMAIL FROM VT_PROVEEDORES WHERE EMAIL IS NOT NULL AND EMAIL <> ''
  UNION ALL
  SELECT cuentarel, nombre_y_apellido, email FROM ma_contactos WHERE email IS NOT NULL AND email <> '';

-- ---------------------------------------------------------------------------
-- Voucher printing: the vouchers' observations, tasks, work log, materials,
-- dispatches, currencies and exchange rates, and the per-user print buffer.

-- Observations of a voucher: "EN" header, "PP" footer, "OC" other concepts
-- (with an amount and trip data).
CREATE TABLE IF NOT EXISTS V_MV_CPTE_Observ (
  ID            INTEGER PRIMARY KEY AUTOINCREMENT,
  TC            VARCHAR(4) COLLATE KV NOT NULL,
  IdComprobante VARCHAR(13) COLLATE KV NOT NULL,
  IdComplemento INTEGER NOT NULL DEFAULT 0,
  Tipo_Obs      VARCHAR(2) COLLATE KV,
  Observacion   VARCHAR(4000) COLLATE KV,
  Importe       NUMERIC(18,4),
  Importe_S_IVA NUMERIC(18,4),
  fechavj       DATETIME,
  NroViaje      VARCHAR(20) COLLATE KV
);
CREATE INDEX IF NOT EXISTS IX_CPTE_OBSERV ON V_MV_CPTE_Observ (TC, IdComprobante, IdComplemento);

-- Currencies and the exchange rates of each day: column MONEDA<code> holds
-- the rate of currency <code> (code 1 is the peso).
CREATE TABLE IF NOT EXISTS ta_monedas (
  Codigo      VARCHAR(4) COLLATE KV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(50) COLLATE KV
);

CREATE TABLE IF NOT EXISTS TA_COTIZACION (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  FECHA_HORA DATETIME NOT NULL,
  MONEDA2    NUMERIC(18,6),
  MONEDA3    NUMERIC(18,6),
  MONEDA4    NUMERIC(18,6)
);
CREATE INDEX IF NOT EXISTS IX_COTIZACION_FECHA ON TA_COTIZACION (FECHA_HORA);

-- Tasks of a voucher (hours in minutes) and the work log of its tasks.
CREATE TABLE IF NOT EXISTS V_MV_CPTETAREAS (
  ID                   INTEGER PRIMARY KEY AUTOINCREMENT,
  TC                   VARCHAR(4) COLLATE KV NOT NULL,
  IDCOMPROBANTE        VARCHAR(13) COLLATE KV NOT NULL,
  IDCOMPLEMENTO        INTEGER NOT NULL DEFAULT 0,
  IDTAREA              VARCHAR(15) COLLATE KV,
  Descripcion          VARCHAR(200) COLLATE KV,
  descripcionadicional VARCHAR(4000) COLLATE KV,
  Horas                NUMERIC(18,4) DEFAULT 0,
  ValorHora            NUMERIC(18,4) DEFAULT 0,
  Total                NUMERIC(18,4) DEFAULT 0,
  valorHora_S_Iva      NUMERIC(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_CPTETAREAS ON V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO);

CREATE TABLE IF NOT EXISTS V_MV_DIARIOS (
  ID            INTEGER PRIMARY KEY AUTOINCREMENT,
  TC            VARCHAR(4) COLLATE KV NOT NULL,
  IDCOMPROBANTE VARCHAR(13) COLLATE KV NOT NULL,
  IDCOMPLEMENTO INTEGER NOT NULL DEFAULT 0,
  IDTAREA       VARCHAR(15) COLLATE KV,
  Fecha         DATETIME,
  Descripcion   VARCHAR(200) COLLATE KV,
  Observaciones VARCHAR(4000) COLLATE KV,
  Minutos       INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_DIARIOS ON V_MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO);

-- Material, article and product lines of a voucher. Nro_Lote and Nro_Serie
-- are parallel "|" lists: the batch codes and their quantities.
CREATE TABLE IF NOT EXISTS V_MV_CPTEINSUMOS (
  ID                INTEGER PRIMARY KEY AUTOINCREMENT,
  TC                VARCHAR(4) COLLATE KV NOT NULL,
  IDCOMPROBANTE     VARCHAR(13) COLLATE KV NOT NULL,
  IDCOMPLEMENTO     INTEGER NOT NULL DEFAULT 0,
  IDARTICULO        VARCHAR(25) COLLATE KV,
  DESCRIPCION       VARCHAR(200) COLLATE KV,
  idUnidad          VARCHAR(4) COLLATE KV,
  CANTIDAD          NUMERIC(18,4) DEFAULT 0,
  Cantidadpreparada NUMERIC(18,4) DEFAULT 0,
  CANTIDADAFACTURAR NUMERIC(18,4) DEFAULT 0,
  CANTIDAD_ORIGEN   NUMERIC(18,4),
  IMPORTE           NUMERIC(18,4) DEFAULT 0,
  IMPORTE_S_IVA     NUMERIC(18,4) DEFAULT 0,
  AlicIVA           NUMERIC(18,4) DEFAULT 0,
  Total             NUMERIC(18,4) DEFAULT 0,
  Nro_Lote          VARCHAR(1000) COLLATE KV,
  Nro_Serie         VARCHAR(1000) COLLATE KV,
  PorcDto           NUMERIC(18,4) DEFAULT 0,
  Impuestos         NUMERIC(18,4) DEFAULT 0,
  ControladoPor     NUMERIC(18,4),
  CantidadUd        NUMERIC(18,4),
  IdUnidadBase      VARCHAR(4) COLLATE KV,
  Equiv_UDBase      NUMERIC(18,4),
  -- Timber trade: unit of the price and price per unit.
  Ud_Pr             VARCHAR(20) COLLATE KV,
  Importe_Ud        NUMERIC(18,4)
);
CREATE INDEX IF NOT EXISTS IX_CPTEINSUMOS ON V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO);

-- Materials of orders still pending delivery.
CREATE TABLE IF NOT EXISTS VT_V_MV_Insumos_NPPendiente (
  TC            VARCHAR(4) COLLATE KV NOT NULL,
  IDCOMPROBANTE VARCHAR(13) COLLATE KV NOT NULL,
  IDCOMPLEMENTO INTEGER NOT NULL DEFAULT 0,
  IDARTICULO    VARCHAR(25) COLLATE KV NOT NULL,
  Cantidad      NUMERIC(18,4) DEFAULT 0,
  Pendiente     NUMERIC(18,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_NPPENDIENTE ON VT_V_MV_Insumos_NPPendiente (TC, IDCOMPROBANTE, IDARTICULO);

-- Import dispatches, by batch number.
CREATE TABLE IF NOT EXISTS stk_despachos (
  NroLote       VARCHAR(50) COLLATE KV NOT NULL PRIMARY KEY,
  ControladoPor VARCHAR(100) COLLATE KV,
  Descripcion   VARCHAR(200) COLLATE KV,
  Fecha         DATETIME
);

-- Sellers and waiters.
CREATE TABLE IF NOT EXISTS V_TA_VENDEDORES (
  IdVendedor VARCHAR(15) COLLATE KV NOT NULL PRIMARY KEY,
  NOMBRE     VARCHAR(100) COLLATE KV
);

-- The print buffer: the rows a voucher or receipt form prints, per user key
-- (Usuario), voucher and row kind (Tipo). Every column but ID and
-- IdComplemento is written as text. The first columns after ID keep the
-- order in which receipt copies are copied row by row.
CREATE TABLE IF NOT EXISTS Aux_MV_Cpte (
  ID              INTEGER PRIMARY KEY AUTOINCREMENT,
  TC              VARCHAR(4) COLLATE KV,
  Usuario         VARCHAR(300) COLLATE KV,
  Tipo            VARCHAR(4) COLLATE KV,
  Seccion         VARCHAR(4000) COLLATE KV,
  IdComprobante   VARCHAR(13) COLLATE KV,
  IdComplemento   INTEGER DEFAULT 0,
  Columna1        VARCHAR(255) COLLATE KV,
  Columna2        VARCHAR(8000) COLLATE KV,
  Columna3        VARCHAR(255) COLLATE KV,
  Columna4        VARCHAR(255) COLLATE KV,
  Columna5        VARCHAR(255) COLLATE KV,
  Columna6        VARCHAR(255) COLLATE KV,
  Columna7        VARCHAR(255) COLLATE KV,
  Columna8        VARCHAR(255) COLLATE KV,
  Encabezado      VARCHAR(4000) COLLATE KV,
  PieDePagina     VARCHAR(4000) COLLATE KV,
  Columna9        VARCHAR(1000) COLLATE KV,
  Columna10       VARCHAR(255) COLLATE KV,
  Columna11       VARCHAR(255) COLLATE KV,
  ImporteEnLetras VARCHAR(1000) COLLATE KV,
  Columna12       VARCHAR(255) COLLATE KV,
  Columna13       VARCHAR(255) COLLATE KV,
  Columna14       VARCHAR(255) COLLATE KV,
  Columna15       VARCHAR(255) COLLATE KV,
  Columna16       VARCHAR(255) COLLATE KV,
  Columna17       VARCHAR(255) COLLATE KV,
  CANTIDAD_ORIGEN VARCHAR(50) COLLATE KV
);
CREATE INDEX IF NOT EXISTS IX_AUX_MV_CPTE ON Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento);

-- Pictures of a printed voucher: the tax-agency QR code and logo and the
-- company logo, with where the form prints the logo ("IZ", "CE", "NO").
CREATE TABLE IF NOT EXISTS Aux_MV_CpteQR (
  Usuario       VARCHAR(50) COLLATE KV,
  TC            VARCHAR(4) COLLATE KV,
  IdComprobante VARCHAR(13) COLLATE KV,
  muestra_logo  VARCHAR(2) COLLATE KV,
  QR_AFIP       BLOB,
  IMG_AFIP      BLOB,
  LOGO_EMPRESA  BLOB
);
CREATE INDEX IF NOT EXISTS IX_AUX_MV_CPTEQR ON Aux_MV_CpteQR (TC, IdComprobante);

-- ---------------------------------------------------------------------------
-- Voucher print request: the printer settings of each voucher type and
-- letter (per workstation "computer|user", or USUARIO Null for all), the
-- tax conditions, and the article of a print row (material rows keep it in
-- Columna1), which the split printing of orders selects by.
CREATE TABLE IF NOT EXISTS TA_CONFIG_IMP_CPTE (
  ID             INTEGER PRIMARY KEY AUTOINCREMENT,
  TC             VARCHAR(4) COLLATE KV NOT NULL,
  LETRA          VARCHAR(1) COLLATE KV NOT NULL,
  USUARIO        VARCHAR(300) COLLATE KV,
  impresora      VARCHAR(255) COLLATE KV,
  CantCopias     VARCHAR(20) COLLATE KV,
  CantLineas     VARCHAR(20) COLLATE KV,
  DestinoDefault VARCHAR(100) COLLATE KV
);
CREATE INDEX IF NOT EXISTS IX_CONFIG_IMP_CPTE ON TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO);

CREATE TABLE IF NOT EXISTS TA_CONDIVA (
  Codigo      VARCHAR(4) COLLATE KV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(100) COLLATE KV
);

ALTER TABLE Aux_MV_Cpte ADD COLUMN IDARTICULO VARCHAR(255) COLLATE KV
  GENERATED ALWAYS AS (CASE WHEN Tipo = 'IN' THEN TRIM(Columna1) END) VIRTUAL;

-- ---------------------------------------------------------------------------
-- Automatic voucher mailing: the mailing rules (the voucher types whose
-- vouchers are mailed, in codigoactivador; baja 0 = active; SinConfirmacion:
-- sent without showing the sending window), the contacts' flags of the mails
-- they receive (mailPGCB receipts and payment orders, MAILOT work orders,
-- MAILOC purchase orders), the accounts' own mail address, the customers'
-- WhatsApp number (fax) and the classification colours of the special mail's
-- style sheet (a colour number 0x00BBGGRR as text).
CREATE TABLE IF NOT EXISTS v_ma_email (
  Id              INTEGER PRIMARY KEY AUTOINCREMENT,
  codigoactivador VARCHAR(200) COLLATE KV,
  baja            BIT NOT NULL DEFAULT 0,
  SinConfirmacion BIT,
  De              VARCHAR(200) COLLATE KV,
  Para            VARCHAR(1000) COLLATE KV,
  Asunto          VARCHAR(500) COLLATE KV,
  Mensaje         TEXT COLLATE KV
);
ALTER TABLE ma_contactos ADD COLUMN mailPGCB BIT DEFAULT 0;
ALTER TABLE ma_contactos ADD COLUMN MAILOT BIT DEFAULT 0;
ALTER TABLE ma_contactos ADD COLUMN MAILOC BIT DEFAULT 0;
CREATE TABLE IF NOT EXISTS ma_cuentasadic (
  Codigo VARCHAR(15) COLLATE KV NOT NULL PRIMARY KEY,
  mail   VARCHAR(1000) COLLATE KV
);
ALTER TABLE VT_CLIENTES ADD COLUMN fax VARCHAR(40) COLLATE KV;
CREATE TABLE IF NOT EXISTS ta_clasificaciones (
  Codigo      VARCHAR(10) COLLATE KV NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(100) COLLATE KV,
  Color       VARCHAR(20) COLLATE KV
);

-- ---------------------------------------------------------------------------
-- Forms of every voucher type: the cost centre an entry line is charged to,
-- the social-security (SUSS) retention account of payment orders, and the
-- commission (per cent) of each seller.
ALTER TABLE MV_ASIENTOS ADD COLUMN CCOSTO VARCHAR(15) COLLATE KV;
ALTER TABLE TA_CUENTASIVA ADD COLUMN PG_RETSUSS VARCHAR(15) COLLATE KV;
ALTER TABLE V_TA_VENDEDORES ADD COLUMN Comision NUMERIC(18,4) DEFAULT 0;
