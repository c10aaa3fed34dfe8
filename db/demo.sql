-- Demo data: a small wholesaler with ten suppliers, sixty articles and a
-- year of stock movements.

INSERT INTO KV_LOGINS (USUARIO, SAL, CLAVE_HASH) VALUES ('demo', 'kv-demo-salt', 'f190a520a20fee67f6cf018bd7c1e71560186737f01d92fbc5ac30abcc5e3580');

INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo, PoliticaNegocio) VALUES
 ('NOMBRE', 'Distribuidora Kestrova S.A.', '', 'DATOS', 0),
 ('CALLE', 'Av. Rivadavia', '', 'DATOS', 0),
 ('NUMERO', '1234', '', 'DATOS', 0),
 ('LOCALIDAD', 'Buenos Aires', '', 'DATOS', 0),
 ('CantidadDecimales', '2', '', 'DATOS', 0),
 ('TituloClientes', 'Clientes', '', 'DATOS', 0),
 ('TituloProveedores', 'Proveedores', '', 'DATOS', 0),
 ('CONDIVAEMPRESA', '1', '', 'DATOS', 0),
 ('Top_Default', '1000', '', 'DATOS', 0),
 ('THEME', '1', '', 'DATOS', 0);

INSERT INTO ta_usuarios (Nombre, UNegocio, verproforma) VALUES ('demo', '   1', 0);

INSERT INTO TA_UNEGOCIOS (Codigo, Descripcion) VALUES ('   1', 'Casa central');

INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('RP0410', 'RP_QUEVANDIL', 'Control de Quevandil por Proveedor');
INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('demo', 'RP0410');

INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('Out_Quevandil', 'Out_Quevandil.rpt');
-- A workstation of its own form for the same report, the invoice forms with
-- their copies, and the purchase-order form that payment orders fall back on.
INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3, Archivo4) VALUES
 ('CAJA2|pedro|Out_Quevandil', 'Out_Quevandil_Caja2.rpt', NULL, NULL, NULL),
 ('FC-A', 'FC-A.rpt', 'FC-A_Duplicado.rpt', NULL, NULL),
 ('FC-B', 'FC-B.rpt', NULL, NULL, NULL),
 ('PG-X', 'OrdenDePago.rpt', NULL, NULL, NULL);

INSERT INTO V_TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES
 ('FC', 'Factura', 'Ventas'),
 ('NC', 'Nota de Crédito', 'Ventas'),
 ('ND', 'Nota de Débito', 'Ventas'),
 ('RM', 'Remito', 'Stock'),
 ('FP', 'Factura de Proveedor', 'Compras'),
 ('NCP', 'Nota de Crédito de Proveedor', 'Compras'),
 ('OC', 'Orden de Compra', 'Compras');

INSERT INTO V_TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION, PDV, usaefc, ruta_reporte, razon_social, Cuit) VALUES
 ('   1', 'Casa Central', '0001', 1, NULL, 'Distribuidora Kestrova S.A.', '30712345678'),
 ('   2', 'Sucursal Norte', '0002', 0, NULL, 'Kestrova Sur S.R.L.', '30798765432');

INSERT INTO VT_PROVEEDORES (CODIGO, DESCRIPCION, CUIT, LOCALIDAD, TELEFONO, EMAIL) VALUES
 ('1001', 'Aceros del Plata S.R.L.', '30711111118', 'Avellaneda', '011 4201-1000', 'ventas@acerosdelplata.example'),
 ('1002', 'Bulonera Central S.A.', '30722222229', 'San Martín', '011 4750-2000', 'info@buloneracentral.example'),
 ('1003', 'Cementos Ñandú S.A.', '30733333330', 'Olavarría', '02284 42-3000', 'pedidos@nandu.example'),
 ('1004', 'D''Agostino Hnos.', '30744444441', 'Rosario', '0341 440-4000', 'dagostino@hnos.example'),
 ('1005', 'Eléctrica Sur S.A.', '30755555552', 'Quilmes', '011 4253-5000', 'sur@electrica.example'),
 ('1006', 'Ferretería Industrial Norte', '30766666663', 'Tucumán', '0381 421-6000', 'norte@ferrind.example'),
 ('1007', 'Grifería Andina S.A.', '30777777774', 'Mendoza', '0261 429-7000', 'andina@griferia.example'),
 ('1008', 'Hormigones Pampa S.A.', '30788888885', 'Bahía Blanca', '0291 455-8000', 'pampa@hormigones.example'),
 ('1009', 'Iluminación Litoral', '30799999996', 'Santa Fe', '0342 456-9000', 'litoral@ilum.example'),
 ('1010', 'Juntas y Sellos S.A.', '30700000007', 'Córdoba', '0351 422-0100', 'juntas@sellos.example');

INSERT INTO VT_CLIENTES (CODIGO, DESCRIPCION, CUIT, LOCALIDAD, TELEFONO, EMAIL) VALUES
 ('C001', 'Construcciones Delta', '30123456789', 'Tigre', '011 4749-1111', 'compras@delta.example'),
 ('C002', 'Obras y Servicios O''Higgins', '30234567891', 'Lanús', '011 4241-2222', 'obras@ohiggins.example'),
 ('C003', 'Corralón El Ombú', '30345678912', 'Luján', '02323 42-3333', 'ombu@corralon.example');

INSERT INTO ma_contactos (cuentarel, nombre_y_apellido, telefono, email) VALUES
 ('1001', 'Marta Ibáñez', '+54 11 4201-1001', 'marta@acerosdelplata.example'),
 ('1001', 'Raúl Ponce', '11 5555/1002', NULL),
 ('1002', 'Sergio Lanz', '011 4750-2001', 'sergio@buloneracentral.example');

-- Sixty articles, six per supplier.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, FAMILIA, UNIDAD, PRECIO, STOCK)
SELECT printf('ART%04d', i),
       (CASE i % 6 WHEN 0 THEN 'Caño galvanizado ' WHEN 1 THEN 'Bulón zincado ' WHEN 2 THEN 'Bolsa de cemento '
                   WHEN 3 THEN 'Cable unipolar ' WHEN 4 THEN 'Llave de paso ' ELSE 'Sellador siliconado ' END)
         || printf('N° %d', i),
       printf('%d', 1001 + (i - 1) / 6),
       printf('F%02d', 1 + i % 6),
       CASE i % 3 WHEN 0 THEN 'UN' WHEN 1 THEN 'KG' ELSE 'MT' END,
       round(100 + (i * 37) % 900 + ((i * 13) % 100) / 100.0, 2),
       0
FROM n;

-- A year of movements (2026): about 3,600 rows, deterministic.
WITH RECURSIVE m(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM m WHERE k < 3599)
INSERT INTO V_MV_STOCK (FECHA, TC, IDCOMPROBANTE, IDARTICULO, DEPOSITO, CANTIDAD, COSTO)
SELECT date('2026-01-01', printf('+%d days', (k * 7919) % 365)),
       CASE WHEN k % 3 = 0 THEN 'RM' ELSE 'FC' END,
       printf('0001%08dA', 1 + k / 4),
       printf('ART%04d', 1 + (k * 31) % 60),
       '1',
       CASE WHEN k % 3 = 0 THEN 1 + (k * 17) % 50 ELSE -(1 + (k * 11) % 20) END,
       round(50 + (k * 29) % 400 + ((k * 7) % 100) / 100.0, 2)
FROM m;

-- Lookups show the business name of suppliers and customers.
UPDATE VT_PROVEEDORES SET RAZON_SOCIAL = DESCRIPCION;
UPDATE VT_CLIENTES SET RAZON_SOCIAL = DESCRIPCION;

INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES
 ('1', 'Construcción'), ('11', 'Cementos'), ('12', 'Hierros'), ('121', 'Hierro redondo'),
 ('2', 'Electricidad'), ('21', 'Cables'), ('3', 'Sanitarios');

INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo, PoliticaNegocio) VALUES
 ('cuit', '30712345678', '', 'DATOS', 0);

INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion) VALUES
 ('1.1.01.001', 'CAJA', 'Caja'),
 ('1.1.02.001', 'BANCO', 'Banco Nación cuenta corriente'),
 ('2.1.01.001', NULL, 'Proveedores');

