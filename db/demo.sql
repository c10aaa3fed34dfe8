-- Demo data: a small wholesaler with ten suppliers, sixty articles and a
-- year of stock movements.

INSERT INTO KV_LOGINS (USUARIO, SAL, CLAVE_HASH) VALUES ('demo', 'kv-demo-salt', 'pbkdf2-sha256$200000$Uzk0M0UUb0tHmPjHVPHDotOxO1mZXx2pHQSFqkAX06c');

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


-- ---------------------------------------------------------------------------
-- Vouchers to print: invoices A and B, a credit note, a pro-forma, an order
-- and the delivery note made from it, a work order with tasks and work log,
-- and an invoice in dollars. Currency codes are stored 4 wide ('   2').
INSERT INTO ta_monedas (Codigo, Descripcion) VALUES
 ('   1', 'Pesos'), ('   2', 'Dólares Estadounidenses'), ('   3', 'Euros');

INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES
 ('2026-03-10 09:00:00', 1045.5, 1130.25),
 ('2026-03-10 15:30:00', 1050.75, 1134.5),
 ('2026-03-11 09:00:00', 1052, 1136);

INSERT INTO V_TA_VENDEDORES (IdVendedor, NOMBRE) VALUES
 ('1', 'Julián Ferreyra'), ('2', 'Rocío D''Alessandro');

INSERT INTO V_TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES
 ('NCFP', 'Nota de Crédito Proforma', 'Ventas'),
 ('NP', 'Nota de Pedido', 'Ventas'),
 ('OT', 'Orden de Trabajo', 'Ventas'),
 ('PR', 'Presupuesto', 'Ventas');

UPDATE V_MA_ARTICULOS SET CodigoArtProveedor = printf('PRV-%s', substr(IDARTICULO, 4)), idrubro = FAMILIA,
  talledefault = CASE WHEN IDARTICULO IN ('ART0001', 'ART0002') THEN 'C' WHEN IDARTICULO = 'ART0003' THEN 'B' ELSE '' END;

INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, condicionIVA, documentotipo,
                       DOCUMENTONUMERO, Importe, Importe_S_IVA, Moneda, CodCpteAfip, TcOrigen, ComprobanteOrigen,
                       transporte, IdVendedor) VALUES
 ('FC', '000100000101A', 0, '2026-03-10', 'C001', '   1', 'Construcciones Delta', '1', '80', '30-12345678-9', 1633.5, 1350, '   1', 1, NULL, NULL, NULL, '1'),
 ('FC', '000100000102B', 0, '2026-03-10', 'C002', '   1', 'Obras y Servicios O''Higgins', '4', '80', '30-23456789-1', 968, 800, '', 6, NULL, NULL, NULL, '2'),
 ('NC', '000100000015A', 0, '2026-03-11', 'C001', '   1', 'Construcciones Delta', '1', '80', '30-12345678-9', 121, 100, '   1', 3, NULL, NULL, NULL, '1'),
 ('FP', '000100000007X', 0, '2026-03-11', 'C003', '   1', 'Corralón El Ombú', '1', '80', '30-34567891-2', 605, 500, '   1', NULL, NULL, NULL, NULL, '1'),
 ('NP', '000100000020X', 0, '2026-03-09', 'C003', '   1', 'Corralón El Ombú', '1', '80', '30-34567891-2', 2662, 2200, '   1', NULL, NULL, NULL, '12', '2'),
 ('RM', '000100000033R', 0, '2026-03-12', 'C003', '   1', 'Corralón El Ombú', '1', '80', '30-34567891-2', 1452, 1200, '   1', NULL, 'NP', '000100000020X', NULL, '2'),
 ('OT', '000100000005X', 0, '2026-03-12', 'C001', '   1', 'Construcciones Delta', '1', '80', '30-12345678-9', 52635, 43500, '   1', NULL, NULL, NULL, NULL, '1'),
 ('FC', '000100000103A', 0, '2026-03-10', 'C002', '   1', 'Obras y Servicios O''Higgins', '1', '80', '30-23456789-1', 2499.86, 2066, '   2', 1, NULL, NULL, NULL, '2');

INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, fecha_CPTE, CAE) VALUES
 ('FC', '000100000101A', '2026-03-10', '76104123456789'),
 ('FC', '000100000102B', '2026-03-10', '76104123456790'),
 ('NC', '000100000015A', '2026-03-11', '76114123456791'),
 ('FC', '000100000103A', '2026-03-10', '76104123456792');

INSERT INTO V_MV_CPTE_Observ (TC, IdComprobante, IdComplemento, Tipo_Obs, Observacion, Importe, Importe_S_IVA, fechavj, NroViaje) VALUES
 ('FC', '000100000101A', 0, 'EN', 'Entrega en obra: Av. Libertador 4500, Tigre', NULL, NULL, NULL, NULL),
 ('FC', '000100000101A', 0, 'PP', 'Pago a 30 días. Transferencia a la cuenta 0110-1234/5', NULL, NULL, NULL, NULL),
 ('FC', '000100000101A', 0, 'OC', 'Flete a obra', 121, 100, '2026-03-10', 'V-0042'),
 ('FC', '000100000101A', 0, 'OC', 'Descarga con autoelevador', 0, 0, '2026-03-10', 'V-0042'),
 ('FC', '000100000102B', 0, 'EN', 'Pedido de la obra O''Higgins 1220 (3er piso)', NULL, NULL, NULL, NULL),
 ('FC', '000100000102B', 0, 'PP', 'Recibimos su pago: ¡gracias por confiar en D''Agostino Hnos.!', NULL, NULL, NULL, NULL),
 ('NC', '000100000015A', 0, 'EN', 'Devolución parcial de la factura 0001-00000101', NULL, NULL, NULL, NULL),
 ('FP', '000100000007X', 0, 'EN', 'Proforma válida por 7 días', NULL, NULL, NULL, NULL),
 ('RM', '000100000033R', 0, 'PP', 'Recibí conforme: ____________', NULL, NULL, NULL, NULL),
 ('OT', '000100000005X', 0, 'EN', 'Reparación del tablero eléctrico del edificio', NULL, NULL, NULL, NULL),
 ('OT', '000100000005X', 0, 'OC', 'Viáticos del técnico', 6050, 5000, '2026-03-12', 'V-0051'),
 ('FC', '000100000103A', 0, 'EN', 'Importación de grifería: factura en dólares', NULL, NULL, NULL, NULL);

INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, CANTIDAD,
                              Cantidadpreparada, CANTIDADAFACTURAR, CANTIDAD_ORIGEN, IMPORTE, IMPORTE_S_IVA, AlicIVA,
                              Total, Nro_Lote, Nro_Serie, PorcDto, Impuestos, ControladoPor, CantidadUd, IdUnidadBase,
                              Equiv_UDBase) VALUES
 ('FC', '000100000101A', 0, 'ART0006', 'Caño galvanizado N° 6', 'UN', 10, 10, 10, 10, 121, 100, 21, 1210, 'L-2026-001|L-2026-002', '6|4', 0, 0, 0, 10, 'UN', 1),
 ('FC', '000100000101A', 0, 'ART0002', 'Bolsa de cemento N° 2', 'KG', 2.5, 2.5, 2.5, 2.5, 121, 100, 21, 302.5, 'D-IMP-7781', '2.5', 0, 0, 0, 2.5, 'KG', 1),
 ('FC', '000100000102B', 0, 'ART0010', 'Llave de paso N° 10', 'UN', 8, 8, 8, 8, 121, 100, 21, 968, '', '', 0, 0, 0, 8, 'UN', 1),
 ('NC', '000100000015A', 0, 'ART0006', 'Caño galvanizado N° 6', 'UN', 1, 1, 1, 1, 121, 100, 21, 121, 'L-2026-001|L-2026-002', '1|0', 0, 0, 0, 1, 'UN', 1),
 ('FP', '000100000007X', 0, 'ART0004', 'Cable unipolar N° 4', 'MT', 5, 0, 0, 5, 100, 100, 21, 500, '', '', 0, 0, 0, 5, 'MT', 1),
 ('NP', '000100000020X', 0, 'ART0001', 'Bulón zincado N° 1', 'KG', 10, 5, 5, 10, 121, 100, 21, 1210, '', '', 0, 0, 0, 10, 'KG', 1),
 ('NP', '000100000020X', 0, 'ART0003', 'Cable unipolar N° 3', 'UN', 10, 10, 10, 10, 121, 100, 21, 1210, '', '', 0, 0, 0, 10, 'UN', 1),
 ('RM', '000100000033R', 0, 'ART0001', 'Bulón zincado N° 1', 'KG', 5, 5, 5, 10, 121, 100, 21, 605, 'L-2026-010', '5', 0, 0, 0, 5, 'KG', 1),
 ('RM', '000100000033R', 0, 'ART0003', 'Cable unipolar N° 3', 'UN', 5, 5, 5, 10, 121, 100, 21, 605, '', '', 0, 0, 0, 5, 'UN', 1),
 ('OT', '000100000005X', 0, 'ART0009', 'Cable unipolar N° 9', 'MT', 25, 0, 0, 25, 242, 200, 21, 6050, 'SER-0001|SER-0002|SER-0003', '1|1|0', 0, 0, 0, 25, 'MT', 1),
 ('FC', '000100000103A', 0, 'ART0007', 'Grifería Andina N° 7', 'UN', 2, 2, 2, 2, 1249.93, 1033, 21, 2499.86, '', '', 0, 0, 0, 2, 'UN', 1);

INSERT INTO VT_V_MV_Insumos_NPPendiente (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, Cantidad, Pendiente) VALUES
 ('NP', '000100000020X', 0, 'ART0001', 10, 5);

INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion, Fecha) VALUES
 ('D-IMP-7781', 'Aduana Buenos Aires', 'Brasil', '2026-01-15'),
 ('L-2026-010', '', '', '2026-02-01');

INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, descripcionadicional, Horas,
                             ValorHora, Total, valorHora_S_Iva) VALUES
 ('OT', '000100000005X', 0, 'T01', 'Relevamiento del tablero', '', 90, 12100, 18150, 10000),
 ('OT', '000100000005X', 0, 'T02', 'Cambio de térmicas', 'Incluye la prueba de disyuntores del 2° piso', 75, 12100, 15125, 10000);

INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Fecha, Descripcion, Observaciones, Minutos) VALUES
 ('OT', '000100000005X', 0, 'T02', '2026-03-12', 'Cambio de térmicas', 'Se cambiaron 4 térmicas', 45),
 ('OT', '000100000005X', 0, 'T02', '2026-03-13', 'Cambio de térmicas', 'Prueba con el encargado del edificio', 30),
 ('OT', '000100000005X', 0, 'T03', '2026-03-13', 'Limpieza del tablero', 'Tablero del subsuelo', 20);

-- ---------------------------------------------------------------------------
-- Receipts and payment orders: the means-of-payment accounts, banks, the
-- retention and discount accounts, and two receipts and a payment order with
-- the vouchers they pay (point of sale 0002 for sales, 0010 for purchases).
INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo, PoliticaNegocio) VALUES
 ('IncluirCuitLibrador', 'SI', '', 'COBRANZAS', 0),
 ('CobranzasItems', '12', '', 'COBRANZAS', 0),
 ('CobranzasCopiasPorPagina', '2', '', 'COBRANZAS', 0),
 ('CuentaDesCuentosObtenidos', '4.1.02.002', '', 'COBRANZAS', 0),
 ('CTA_RET_OTRA_1.1.05.004', 'SU', '', 'COBRANZAS', 0);

UPDATE MA_CUENTAS SET MedioDePago = 'EF' WHERE Codigo = '1.1.01.001';
INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, MedioDePago, TipoVista) VALUES
 ('1.1.03.001', 'VALORES', 'Valores a depositar', 'CH', NULL),
 ('1.1.02.002', 'CHPROPIO', 'Cheques propios Banco Nación', 'CH', 'BC'),
 ('1.1.02.003', 'DEBITO', 'Débitos Banco Nación', 'DB', NULL),
 ('1.1.04.001', 'VISA', 'Tarjeta Visa', 'TJ', NULL),
 ('1.1.04.002', 'MASTER', 'Tarjeta Mastercard', 'TJ', NULL),
 ('1.1.05.001', NULL, 'Retenciones de IVA sufridas', 'RI', NULL),
 ('1.1.05.002', NULL, 'Retenciones de Ganancias sufridas', 'RG', NULL),
 ('1.1.05.003', NULL, 'Retenciones de Ingresos Brutos sufridas', 'RB', NULL),
 ('1.1.05.004', NULL, 'Retenciones SUSS sufridas', 'RO', NULL),
 ('2.1.03.001', NULL, 'Retenciones de IVA a depositar', 'RI', NULL),
 ('2.1.03.002', NULL, 'Retenciones de Ganancias a depositar', 'RG', NULL),
 ('2.1.03.003', NULL, 'Retenciones de Ingresos Brutos a depositar', 'RB', NULL),
 ('4.1.02.001', NULL, 'Descuentos otorgados', NULL, NULL),
 ('4.1.02.002', NULL, 'Descuentos obtenidos', NULL, NULL);

INSERT INTO TA_CUENTASIVA (CB_RETIVA, CB_RETGAN, CB_RETIB, CB_DESCUENTO, PG_RETIVA, PG_RETGAN, PG_RETIB, PG_DESCUENTO,
                           CFI_RETPERC, CFI_RETIGAN, CFI_RETIBTOS) VALUES
 ('1.1.05.001', '1.1.05.002', '1.1.05.003', '4.1.02.001', '2.1.03.001', '2.1.03.002', '2.1.03.003', '4.1.02.002',
  NULL, NULL, NULL);

INSERT INTO V_TA_BANCOS (IDBANCO, DESCRIPCION) VALUES
 (7, 'Banco de Galicia'), (11, 'Banco de la Nación Argentina'), (14, 'Banco de la Provincia de Buenos Aires'),
 (72, 'Banco Santander');

INSERT INTO V_TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES
 ('FCC', 'Factura de Compra', 'Compras'),
 ('NCC', 'Nota de Crédito de Compra', 'Compras'),
 ('CB', 'Recibo', 'Ventas'),
 ('CBCT', 'Recibo de Contado', 'Ventas'),
 ('PG', 'Orden de Pago', 'Compras');

-- Receipt CB 0002-00000001X of Construcciones Delta: two invoices (one paid in
-- part, together with a credit note), paid in cash, a third-party cheque, a
-- bank debit and two cards, with VAT, income-tax, gross-income and
-- social-security retentions and a discount. The invoices and the credit note
-- are whole letter-A documents: the customer's VAT condition and tax number,
-- and their lines.
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, condicionIVA, documentotipo,
                       DOCUMENTONUMERO, Importe, Importe_S_IVA, Moneda, CodCpteAfip) VALUES
 ('FC', '000200000011A', 0, '2026-02-10', 'C001', '   1', 'Construcciones Delta', '1', '80', '30-12345678-9', 1815, 1500, '   1', 1),
 ('FC', '000200000012A', 0, '2026-02-24', 'C001', '   1', 'Construcciones Delta', '1', '80', '30-12345678-9', 3025, 2500, '   1', 1),
 ('NC', '000200000004A', 0, '2026-03-02', 'C001', '   1', 'Construcciones Delta', '1', '80', '30-12345678-9', 121, 100, '   1', 3);
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, Importe, Importe_S_IVA, Moneda) VALUES
 ('CB', '000200000001X', 0, '2026-03-20', 'C001', '   1', 'Construcciones Delta', 3694, 3694, '   1');
INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, CANTIDAD,
                              Cantidadpreparada, CANTIDADAFACTURAR, CANTIDAD_ORIGEN, IMPORTE, IMPORTE_S_IVA, AlicIVA,
                              Total, CantidadUd, IdUnidadBase, Equiv_UDBase) VALUES
 ('FC', '000200000011A', 0, 'ART0012', 'Caño galvanizado N° 12', 'UN', 15, 15, 15, 15, 121, 100, 21, 1815, 15, 'UN', 1),
 ('FC', '000200000012A', 0, 'ART0014', 'Bolsa de cemento N° 14', 'KG', 25, 25, 25, 25, 121, 100, 21, 3025, 25, 'KG', 1),
 ('NC', '000200000004A', 0, 'ART0012', 'Caño galvanizado N° 12 (devolución)', 'UN', 1, 1, 1, 1, 121, 100, 21, 121, 1, 'UN', 1);
INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN,
                           NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, IMPORTE, FECHA) VALUES
 ('CB', '000200000001X', '0002', '00000001', 'X', 'FC', '000200000011A', '0002', '00000011', 'A', 'CB', '000200000001X', 'C001', 1815, '2026-03-20'),
 ('CB', '000200000001X', '0002', '00000001', 'X', 'FC', '000200000012A', '0002', '00000012', 'A', 'CB', '000200000001X', 'C001', 1879, '2026-03-20'),
 ('NC', '000200000004A', '0002', '00000004', 'A', 'FC', '000200000012A', '0002', '00000012', 'A', 'CB', '000200000001X', 'C001', 121, '2026-03-20');
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "NUMERO ASIENTO", MES_OPERATIVO, PERIODO, CUENTA, "DEBE-HABER",
                         IMPORTE, CABIMPORTE, DETALLE, CHPROPIO, NROCOMPROBANTEBANCARIO, IDBANCO, VENCIMIENTO, TJ_NROCUPON,
                         TJ_NROSOCIO, TJ_CUOTAS, TJ_OBSERVACIONES) VALUES
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, 'C001', 'H', 3694, 3694, 'Cobranza de facturas de febrero', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '1.1.01.001', 'D', 500, 3694, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '1.1.03.001', 'D', 1200, 3694, NULL, 0, '45871', 11, '2026-04-20', NULL, NULL, NULL, '30-71234567-8'),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '1.1.02.003', 'D', 800, 3694, NULL, NULL, 'deb-20260320', 11, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '1.1.04.001', 'D', 600, 3694, NULL, NULL, NULL, NULL, NULL, 'a-1234', '4509 8812', 3, NULL),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '1.1.04.002', 'D', 294, 3694, NULL, NULL, NULL, NULL, NULL, 'b-77', '5412 0034', 1, NULL),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '1.1.05.001', 'D', 120, 3694, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '1.1.05.002', 'D', 80, 3694, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '1.1.05.003', 'D', 60, 3694, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '1.1.05.004', 'D', 20, 3694, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0002', '00000001', 'X', '2026-03-20', 1201, 3, 2026, '4.1.02.001', 'D', 20, 3694, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- Receipt CBCT 0002-00000002X of Obras y Servicios O'Higgins: fifteen invoices,
-- more than one page of items, the last paid in part; cash and two cheques.
-- Each invoice: two units of one article, the customer's VAT condition and tax
-- number.
WITH RECURSIVE n(i) AS (SELECT 20 UNION ALL SELECT i + 1 FROM n WHERE i < 34)
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, condicionIVA, documentotipo,
                       DOCUMENTONUMERO, Importe, Importe_S_IVA, Moneda, CodCpteAfip)
SELECT 'FC', printf('0002%08dA', i), 0, date('2026-01-05', printf('+%d days', (i - 20) * 3)), 'C002', '   1',
       'Obras y Servicios O''Higgins', '1', '80', '30-23456789-1', 242, 200, '   1', 1
FROM n;
WITH RECURSIVE n(i) AS (SELECT 20 UNION ALL SELECT i + 1 FROM n WHERE i < 34)
INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, CANTIDAD,
                              Cantidadpreparada, CANTIDADAFACTURAR, CANTIDAD_ORIGEN, IMPORTE, IMPORTE_S_IVA, AlicIVA,
                              Total, CantidadUd, IdUnidadBase, Equiv_UDBase)
SELECT 'FC', printf('0002%08dA', i), 0, a.IDARTICULO, a.DESCRIPCION, a.UNIDAD, 2, 2, 2, 2, 121, 100, 21, 242, 2, a.UNIDAD, 1
FROM n JOIN V_MA_ARTICULOS a ON a.IDARTICULO = printf('ART%04d', i);
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, Importe, Importe_S_IVA, Moneda) VALUES
 ('CBCT', '000200000002X', 0, '2026-03-21', 'C002', '   1', 'Obras y Servicios O''Higgins', 3488, 3488, '   1');
WITH RECURSIVE n(i) AS (SELECT 20 UNION ALL SELECT i + 1 FROM n WHERE i < 34)
INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN,
                           NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, IMPORTE, FECHA)
SELECT 'CBCT', '000200000002X', '0002', '00000002', 'X', 'FC', printf('0002%08dA', i), '0002', printf('%08d', i), 'A',
       'CBCT', '000200000002X', 'C002', CASE WHEN i = 34 THEN 100 ELSE 242 END, '2026-03-21'
FROM n;
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "NUMERO ASIENTO", MES_OPERATIVO, PERIODO, CUENTA, "DEBE-HABER",
                         IMPORTE, CABIMPORTE, DETALLE, CHPROPIO, NROCOMPROBANTEBANCARIO, IDBANCO, VENCIMIENTO, TJ_OBSERVACIONES) VALUES
 ('CBCT', '0002', '00000002', 'X', '2026-03-21', 1202, 3, 2026, 'C002', 'H', 3488, 3488, 'Cancelación de facturas de enero y febrero', NULL, NULL, NULL, NULL, NULL),
 ('CBCT', '0002', '00000002', 'X', '2026-03-21', 1202, 3, 2026, '1.1.01.001', 'D', 1488, 3488, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CBCT', '0002', '00000002', 'X', '2026-03-21', 1202, 3, 2026, '1.1.03.001', 'D', 1000, 3488, NULL, 0, '0099881', 7, '2026-04-05', NULL),
 ('CBCT', '0002', '00000002', 'X', '2026-03-21', 1202, 3, 2026, '1.1.03.001', 'D', 1000, 3488, NULL, 0, '0099882', 72, '2026-04-15', '20-28765432-1 D''Alessandro');

-- Payment order PG 0002-00000001X to Aceros del Plata: two purchase invoices,
-- the second paid in part and with a credit note; an own cheque, cash and a
-- bank debit, with the retentions made and a discount obtained.
INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, IMPORTE) VALUES
 ('FCC', '001000000501A', 0, '2026-02-15', '1001', 4961),
 ('FCC', '001000000502A', 0, '2026-03-01', '1001', 2500),
 ('NCC', '001000000031A', 0, '2026-03-05', '1001', 300);
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, Importe, Importe_S_IVA, Moneda) VALUES
 ('PG', '000200000001X', 0, '2026-03-25', '1001', '   1', 'Aceros del Plata S.R.L.', 6161, 6161, '   1');
-- The second invoice's lines: a VAT rate of 10,5 % and one of 21 %.
INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, CANTIDAD,
                              Cantidadpreparada, CANTIDADAFACTURAR, CANTIDAD_ORIGEN, IMPORTE, IMPORTE_S_IVA, AlicIVA,
                              Total, CantidadUd, IdUnidadBase, Equiv_UDBase) VALUES
 ('FCC', '001000000502A', 0, 'ART0006', 'Caño galvanizado N° 6', 'UN', 8, 0, 0, 8, 289.51, 262, 10.5, 2316.08, 8, 'UN', 1),
 ('FCC', '001000000502A', 0, 'ART0001', 'Bulón zincado N° 1', 'KG', 1, 0, 0, 1, 183.92, 152, 21, 183.92, 1, 'KG', 1);
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, FECHASUBDIARIO, "NUMERO ASIENTO", MES_OPERATIVO, PERIODO, CUENTA,
                         "DEBE-HABER", IMPORTE, CABIMPORTE, DETALLE) VALUES
 ('FCC', '0010', '00000501', 'A', '2026-02-15', '2026-02-16', 1101, 2, 2026, '5.1.01.001', 'D', 4961, 4961, 'Compra de hierros'),
 ('FCC', '0010', '00000501', 'A', '2026-02-15', '2026-02-16', 1101, 2, 2026, '1001', 'H', 4961, 4961, 'Compra de hierros'),
 ('FCC', '0010', '00000502', 'A', '2026-03-01', NULL, 1150, 3, 2026, '5.1.01.001', 'D', 2500, 2500, 'Compra de perfiles'),
 ('FCC', '0010', '00000502', 'A', '2026-03-01', NULL, 1150, 3, 2026, '1001', 'H', 2500, 2500, 'Compra de perfiles');
INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN,
                           NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, IMPORTE, FECHA) VALUES
 ('PG', '000200000001X', '0002', '00000001', 'X', 'FCC', '001000000501A', '0010', '00000501', 'A', 'PG', '000200000001X', '1001', 4961, '2026-03-25'),
 ('PG', '000200000001X', '0002', '00000001', 'X', 'FCC', '001000000502A', '0010', '00000502', 'A', 'PG', '000200000001X', '1001', 1200, '2026-03-25'),
 ('NCC', '001000000031A', '0010', '00000031', 'A', 'FCC', '001000000502A', '0010', '00000502', 'A', 'PG', '000200000001X', '1001', 300, '2026-03-25');
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "NUMERO ASIENTO", MES_OPERATIVO, PERIODO, CUENTA, "DEBE-HABER",
                         IMPORTE, CABIMPORTE, DETALLE, CHPROPIO, NROCOMPROBANTEBANCARIO, IDBANCO, VENCIMIENTO) VALUES
 ('PG', '0002', '00000001', 'X', '2026-03-25', 1203, 3, 2026, '1001', 'D', 6161, 6161, 'Pago a proveedor según facturas', NULL, NULL, NULL, NULL),
 ('PG', '0002', '00000001', 'X', '2026-03-25', 1203, 3, 2026, '1.1.02.002', 'H', 3000, 6161, NULL, 1, '00012345', 11, '2026-04-30'),
 ('PG', '0002', '00000001', 'X', '2026-03-25', 1203, 3, 2026, '1.1.01.001', 'H', 1461, 6161, NULL, NULL, NULL, NULL, NULL),
 ('PG', '0002', '00000001', 'X', '2026-03-25', 1203, 3, 2026, '1.1.02.003', 'H', 1000, 6161, NULL, NULL, 'transf-0325', 11, NULL),
 ('PG', '0002', '00000001', 'X', '2026-03-25', 1203, 3, 2026, '2.1.03.001', 'H', 300, 6161, NULL, NULL, NULL, NULL, NULL),
 ('PG', '0002', '00000001', 'X', '2026-03-25', 1203, 3, 2026, '2.1.03.002', 'H', 250, 6161, NULL, NULL, NULL, NULL, NULL),
 ('PG', '0002', '00000001', 'X', '2026-03-25', 1203, 3, 2026, '2.1.03.003', 'H', 100, 6161, NULL, NULL, NULL, NULL, NULL),
 ('PG', '0002', '00000001', 'X', '2026-03-25', 1203, 3, 2026, '4.1.02.002', 'H', 50, 6161, NULL, NULL, NULL, NULL, NULL);

-- Open balances of the vouchers paid.
INSERT INTO VE_SALDOAPLICACION (TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, CUENTA, SALDO) VALUES
 ('FC', '0002', '00000011', 'A', 'C001', 0),
 ('FC', '0002', '00000012', 'A', 'C001', 1025),
 ('FCC', '0010', '00000501', 'A', '1001', 0),
 ('FCC', '0010', '00000502', 'A', '1001', 1000);
WITH RECURSIVE n(i) AS (SELECT 20 UNION ALL SELECT i + 1 FROM n WHERE i < 34)
INSERT INTO VE_SALDOAPLICACION (TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, CUENTA, SALDO)
SELECT 'FC', '0002', printf('%08d', i), 'A', 'C002', CASE WHEN i = 34 THEN 142 ELSE 0 END FROM n;

-- ---------------------------------------------------------------------------
-- Voucher printing: the company's data for the forms, the tax conditions,
-- the printer settings, the forms of every voucher type, a kitchen order, a
-- production order, a purchase invoice's lines and a manual accounting entry.
INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo, PoliticaNegocio) VALUES
 ('PISO', '3', '', 'DATOS', 0),
 ('Departamento', 'B', '', 'DATOS', 0),
 ('CPOSTAL', 'C1406', '', 'DATOS', 0),
 ('PROVINCIA', 'Ciudad Autónoma de Buenos Aires', '', 'DATOS', 0),
 ('TELEFONO', '011 4632-7788', '', 'DATOS', 0),
 ('CONDIVA', '1', '', 'DATOS', 0),
 ('NROINGRESOSBRUTOS', '901-123456-7', '', 'DATOS', 0),
 ('INICIOACTIVIDADES', '01/04/2009', '', 'DATOS', 0),
 ('copias_efactura', '2', '', 'FACTURACION', 0),
 ('ImpresionPagosConSubReporte', 'SI', '', 'PAGOS', 0);

INSERT INTO TA_CONDIVA (Codigo, Descripcion) VALUES
 ('1', 'Responsable Inscripto'), ('4', 'Exento'), ('5', 'Consumidor Final'), ('6', 'Responsable Monotributo');

-- Delivery notes print with the sales vouchers (their own form, RM-R).
UPDATE V_TA_CPTE SET SISTEMA = 'Ventas' WHERE Codigo = 'RM';
INSERT INTO V_TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES
 ('PE', 'Pedido de Mesa', 'Ventas'),
 ('OP', 'Orden de Producción', 'Ventas'),
 ('AS', 'Asiento Manual', 'CONTABLE');

-- One form serves every copy and letter of the sales vouchers (the copy's
-- caption is a formula of the print; the letter A adds the VAT lines).
UPDATE TA_REPORTES SET Archivo = 'Factura.rpt', Archivo2 = NULL WHERE NOMBRE IN ('FC-A', 'FC-B');
INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES
 ('NC-A', 'Factura.rpt'), ('ND-A', 'Factura.rpt'),
 ('NC-B', 'Factura.rpt'), ('ND-B', 'Factura.rpt'),
 ('FP-X', 'Factura.rpt'), ('NCFP-X', 'Factura.rpt'),
 ('LiqOPG', 'OrdenDePago.rpt'),
 ('RM-R', 'Remito.rpt'),
 ('OT-X', 'OrdenTrabajo.rpt'), ('PR-X', 'OrdenTrabajo.rpt'),
 ('NP-X', 'NotaPedido.rpt'),
 ('COMANDA', 'Comanda.rpt'), ('COMANDA_COCINA', 'Comanda.rpt'), ('COMANDA_BAR', 'Comanda.rpt'),
 ('COMANDA_BAR2', 'Comanda.rpt'),
 ('CB-X', 'Recibo.rpt'), ('CBCT-X', 'Recibo.rpt'), ('CBFP-X', 'Recibo.rpt'),
 ('OPG-X', 'OrdenDePago.rpt'),
 ('FCC-A', 'CpteCompras.rpt'), ('NCC-A', 'CpteCompras.rpt'), ('OC-X', 'CpteCompras.rpt'),
 ('OP-X', 'OrdenProduccion.rpt'),
 ('Asientos', 'Asientos.rpt');

-- Invoices A print two copies on the printer; kitchen orders go to the screen.
INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, DestinoDefault) VALUES
 ('FC', 'A', NULL, NULL, '2', '30', 'Pantalla'),
 ('FC', 'B', NULL, NULL, '1', '30', 'Pantalla'),
 ('NP', 'X', NULL, NULL, '1', '30', 'Pantalla'),
 ('PE', 'X', NULL, NULL, '1', '0', 'Pantalla');

-- Kitchen order PE 0001-00000040X for table 7 and production order OP
-- 0001-00000003X.
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, condicionIVA, Importe,
                       Importe_S_IVA, Moneda, transporte, IdVendedor) VALUES
 ('PE', '000100000040X', 0, '2026-03-14', 'C003', '   1', 'Corralón El Ombú', '5', 1573, 1300, '   1', '7', '2'),
 ('OP', '000100000003X', 0, '2026-03-15', 'C001', '   1', 'Construcciones Delta', '1', 0, 0, '   1', NULL, '1');
INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, CANTIDAD,
                              Cantidadpreparada, CANTIDADAFACTURAR, IMPORTE, IMPORTE_S_IVA, AlicIVA, Total) VALUES
 ('PE', '000100000040X', 0, 'ART0001', 'Bulón zincado N° 1', 'KG', 2, 0, 2, 242, 200, 21, 484),
 ('PE', '000100000040X', 0, 'ART0003', 'Cable unipolar N° 3', 'UN', 3, 0, 3, 121, 100, 21, 363),
 ('PE', '000100000040X', 0, 'ART0010', 'Llave de paso N° 10', 'UN', 6, 0, 6, 121, 100, 21, 726),
 ('OP', '000100000003X', 0, 'ART0012', 'Caño galvanizado N° 12', 'UN', 40, 0, 0, 0, 0, 0, 0),
 ('OP', '000100000003X', 0, 'ART0013', 'Bulón zincado N° 13', 'KG', 12.5, 0, 0, 0, 0, 0, 0),
 ('FCC', '001000000501A', 0, 'ART0001', 'Bulón zincado N° 1', 'KG', 20, 0, 0, 121, 100, 21, 2420),
 ('FCC', '001000000501A', 0, 'ART0006', 'Caño galvanizado N° 6', 'UN', 21, 0, 0, 121, 100, 21, 2541);
INSERT INTO V_MV_CPTE_Observ (TC, IdComprobante, IdComplemento, Tipo_Obs, Observacion) VALUES
 ('OP', '000100000003X', 0, 'OC', 'Cortar los caños a 3 m y embalar por 10'),
 ('FCC', '001000000501A', 0, 'OC', 'Mercadería recibida en el depósito central');

-- A manual accounting entry.
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "NUMERO ASIENTO", MES_OPERATIVO, PERIODO, CUENTA,
                         "DEBE-HABER", IMPORTE, CABIMPORTE, DETALLE) VALUES
 ('AS', '0001', '00000001', 'X', '2026-03-31', 1300, 3, 2026, '1.1.02.001', 'D', 25000, 25000, 'Depósito de la recaudación'),
 ('AS', '0001', '00000001', 'X', '2026-03-31', 1300, 3, 2026, '1.1.01.001', 'H', 25000, 25000, 'Depósito de la recaudación');

-- Line items of the vouchers to print: a retail site (a delivery note lists
-- what its order still has pending), a second line of the delivery note from
-- the same import dispatch, a third material of the order still pending, a
-- task of the work order with a remark, and a further other concept.
INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo, PoliticaNegocio) VALUES
 ('RETAIL', 'SI', '', 'VENTAS', 0);

INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, CANTIDAD,
                              Cantidadpreparada, CANTIDADAFACTURAR, CANTIDAD_ORIGEN, IMPORTE, IMPORTE_S_IVA, AlicIVA,
                              Total, Nro_Lote, Nro_Serie, PorcDto, Impuestos, ControladoPor, CantidadUd, IdUnidadBase,
                              Equiv_UDBase) VALUES
 ('RM', '000100000033R', 0, 'ART0001', 'Bulón zincado N° 1', 'KG', 2, 2, 2, 10, 121, 100, 21, 242, 'L-2026-010', '2', 0, 0, 0, 2, 'KG', 1),
 ('NP', '000100000020X', 0, 'ART0005', 'Sellador D''Angelo - Preparación especial', 'UN', 4, 0, 0, 4, 60.5, 50, 21, 242, 'S-11|S-12', '2|2', 5, 0, 0, 4, 'UN', 1);

INSERT INTO VT_V_MV_Insumos_NPPendiente (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, Cantidad, Pendiente) VALUES
 ('NP', '000100000020X', 0, 'ART0005', 4, 4);

INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, descripcionadicional, Horas,
                             ValorHora, Total, valorHora_S_Iva) VALUES
 ('OT', '000100000005X', 0, 'T04', 'Revisión del tablero de D''Angelo', 'Acordar el horario con el Sr. D''Angelo', 30, 12100, 6050, 10000);

INSERT INTO V_MV_CPTE_Observ (TC, IdComprobante, IdComplemento, Tipo_Obs, Observacion, Importe, Importe_S_IVA, fechavj, NroViaje) VALUES
 ('OT', '000100000005X', 0, 'OC', 'Estacionamiento en la cochera de D''Angelo', 1210, 1000, '2026-03-12', 'V-0051');

-- ---------------------------------------------------------------------------
-- Voucher pictures: invoices, credit and debit notes print the company logo
-- ("logo.jpg" of the program folder: the image folder is the program folder
-- itself) at the left.
INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo, PoliticaNegocio) VALUES
 ('PrintLogo_FC_NC_ND', 'SI', '', 'FORMULARIOS', 0),
 ('FORMULARIOS_LOGO_IZQUIERDA', 'SI', '', 'FORMULARIOS', 0),
 ('RutaImagenes', '', '', 'FORMULARIOS', 0);

-- Automatic voucher mailing: contacts marked for receipts and payment
-- orders (and work orders), the accounts' own addresses, the customers'
-- WhatsApp numbers and the classification colours.
UPDATE ma_contactos SET mailPGCB = 1 WHERE email = 'marta@acerosdelplata.example';
INSERT INTO ma_contactos (cuentarel, nombre_y_apellido, telefono, email, mailPGCB, MAILOT, MAILOC) VALUES
 ('C001', 'Laura Benítez', '011 4749-1112', 'administracion@delta.example', 1, 1, 0),
 ('C001', 'Jorge Quiroga', '011 4749-1113', 'jquiroga@delta.example', 1, 0, 0),
 ('C001', 'Depósito Delta', '011 4749-1114', 'deposito@delta.example', 0, 1, 1);
INSERT INTO ma_cuentasadic (Codigo, mail) VALUES
 ('C001', 'compras@delta.example'),
 ('C002', 'obras@ohiggins.example;pagos@ohiggins.example;'),
 ('1001', 'tesoreria@acerosdelplata.example');
UPDATE VT_CLIENTES SET fax = '11 5555-0101' WHERE CODIGO = 'C001';
UPDATE VT_CLIENTES SET fax = '11 5555-0102' WHERE CODIGO = 'C002';
INSERT INTO ta_clasificaciones (Codigo, Descripcion, Color) VALUES
 ('A', 'Clientes preferenciales', '255'),
 ('B', 'Clientes habituales', '65280'),
 ('C', 'Clientes ocasionales', NULL);

-- ---------------------------------------------------------------------------
-- A form for every voucher type: the types still without a voucher get one
-- (a debit note, a pro-forma credit note, a quote and a purchase order), a
-- salary entry charged to cost centres, a payment order with a social-security
-- retention, stock vouchers (an inventory adjustment, a transfer and goods
-- received against purchase orders), the commission of the work order's
-- seller (its settlement LQ and its third-party movement T3 print from the
-- work order), and the forms each of them prints with (the stock vouchers'
-- form is the default one, STK5.rpt, also for any stock type without a row).
UPDATE V_TA_CPTE SET Descripcion = 'Factura Proforma', SISTEMA = 'Ventas' WHERE Codigo = 'FP';
-- The supplier's credit note is NCC; no program prints a second code for it.
DELETE FROM V_TA_CPTE WHERE Codigo = 'NCP';
INSERT INTO V_TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES
 ('T3', 'Movimiento de Terceros', 'Ventas'),
 ('LQ', 'Liquidación de Comisiones', 'Ventas'),
 ('STK5', 'Ajuste de Inventario', 'STOCK'),
 ('STK7', 'Transferencia entre Depósitos', 'STOCK'),
 ('IR', 'Ingreso de Mercadería', 'STOCK'),
 ('SU', 'Asiento de Sueldos', 'CONTABLE');

INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES
 ('AsientoCCosto', 'AsientoCCosto.rpt'), ('Asientos_80mm', 'Asientos_80mm.rpt'),
 ('ParteConsumoPE', 'ParteConsumoPE.rpt'), ('AutOT', 'AutOT.rpt'),
 ('RP_MV_3ros', 'RP_MV_3ros.rpt'), ('RP_Liq_Com', 'RP_Liq_Com.rpt'),
 ('STK5-X', 'STK5.rpt'), ('STK7-X', 'STK5.rpt'), ('IR-OC', 'IR-OC.rpt'),
 ('RETIVA', 'RETIVA.rpt'), ('RETIGAN', 'RETIGAN.rpt'), ('RETIBR', 'RETIBR.rpt'), ('RETSUSS', 'RETSUSS.rpt');

-- Debit note ND 0001-00000008A, pro-forma credit note NCFP 0001-00000002X,
-- quote PR 0001-00000006X, purchase order OC 0010-00000044X and the line of
-- the supplier's credit note NCC 0010-00000031A.
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, condicionIVA, documentotipo,
                       DOCUMENTONUMERO, Importe, Importe_S_IVA, Moneda, CodCpteAfip, IdVendedor) VALUES
 ('ND', '000100000008A', 0, '2026-03-16', 'C001', '   1', 'Construcciones Delta', '1', '80', '30-12345678-9', 242, 200, '   1', 2, '1'),
 ('NCFP', '000100000002X', 0, '2026-03-16', 'C003', '   1', 'Corralón El Ombú', '1', '80', '30-34567891-2', 121, 100, '   1', NULL, '1'),
 ('PR', '000100000006X', 0, '2026-03-17', 'C002', '   1', 'Obras y Servicios O''Higgins', '1', '80', '30-23456789-1', 8470, 7000, '   1', NULL, '2');
INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, CANTIDAD,
                              Cantidadpreparada, CANTIDADAFACTURAR, CANTIDAD_ORIGEN, IMPORTE, IMPORTE_S_IVA, AlicIVA,
                              Total, Nro_Lote, Nro_Serie, PorcDto, Impuestos, ControladoPor, CantidadUd, IdUnidadBase,
                              Equiv_UDBase) VALUES
 ('ND', '000100000008A', 0, 'ART0011', 'Sellador siliconado N° 11 (diferencia de precio)', 'UN', 2, 2, 2, 2, 121, 100, 21, 242, '', '', 0, 0, 0, 2, 'UN', 1),
 ('NCFP', '000100000002X', 0, 'ART0004', 'Cable unipolar N° 4', 'MT', 1, 1, 1, 1, 121, 100, 21, 121, '', '', 0, 0, 0, 1, 'MT', 1),
 ('PR', '000100000006X', 0, 'ART0016', 'Llave de paso N° 16', 'UN', 4, 0, 0, 4, 605, 500, 21, 2420, '', '', 0, 0, 0, 4, 'UN', 1),
 ('OC', '001000000044X', 0, 'ART0019', 'Bulón zincado N° 19', 'KG', 50, 0, 0, 50, 60.5, 50, 21, 3025, '', '', 0, 0, 0, 50, 'KG', 1),
 ('NCC', '001000000031A', 0, 'ART0006', 'Bonificación por cantidad - caños galvanizados', 'UN', 1, 0, 0, 1, 300, 247.93, 21, 300, '', '', 0, 0, 0, 1, 'UN', 1);
INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, descripcionadicional, Horas,
                             ValorHora, Total, valorHora_S_Iva) VALUES
 ('PR', '000100000006X', 0, 'T05', 'Instalación de llaves de paso', '', 300, 1210, 6050, 1000);
INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, IMPORTE) VALUES
 ('OC', '001000000044X', 0, '2026-03-18', '1003', 3025);

-- Salary entry SU 0001-00000003X of March, charged to two cost centres.
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('ADM', 'Administración'), ('VTA', 'Ventas y depósito');
INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion) VALUES
 ('5.2.01.001', NULL, 'Sueldos y jornales'),
 ('5.2.01.002', NULL, 'Cargas sociales'),
 ('2.1.04.001', NULL, 'Sueldos a pagar'),
 ('2.1.04.002', NULL, 'Cargas sociales a pagar');
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "NUMERO ASIENTO", MES_OPERATIVO, PERIODO, CUENTA,
                         "DEBE-HABER", IMPORTE, CABIMPORTE, DETALLE, CCOSTO) VALUES
 ('SU', '0001', '00000003', 'X', '2026-03-31', 1310, 3, 2026, '5.2.01.001', 'D', 1250000, 2497600, 'Sueldos de marzo', 'ADM'),
 ('SU', '0001', '00000003', 'X', '2026-03-31', 1310, 3, 2026, '5.2.01.001', 'D', 980000.5, 2497600, 'Sueldos de marzo', 'VTA'),
 ('SU', '0001', '00000003', 'X', '2026-03-31', 1310, 3, 2026, '5.2.01.002', 'D', 150000, 2497600, 'Contribuciones de marzo', 'ADM'),
 ('SU', '0001', '00000003', 'X', '2026-03-31', 1310, 3, 2026, '5.2.01.002', 'D', 117599.5, 2497600, 'Contribuciones de marzo', 'VTA'),
 ('SU', '0001', '00000003', 'X', '2026-03-31', 1310, 3, 2026, '2.1.04.001', 'H', 2230000.5, 2497600, 'Sueldos de marzo', NULL),
 ('SU', '0001', '00000003', 'X', '2026-03-31', 1310, 3, 2026, '2.1.04.002', 'H', 267599.5, 2497600, 'Contribuciones de marzo', NULL);

-- Payment order PG 0002-00000002X to D'Agostino Hnos.: a purchase invoice paid
-- in cash with a social-security (SUSS) retention.
INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, MedioDePago) VALUES
 ('2.1.03.004', NULL, 'Retenciones SUSS a depositar', 'RO');
UPDATE TA_CUENTASIVA SET PG_RETSUSS = '2.1.03.004';
INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo, PoliticaNegocio) VALUES
 ('CTA_RET_OTRA_2.1.03.004', 'SU', '', 'PAGOS', 0);
INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, IMPORTE) VALUES
 ('FCC', '001000000503A', 0, '2026-03-10', '1004', 2420);
INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, CANTIDAD,
                              Cantidadpreparada, CANTIDADAFACTURAR, CANTIDAD_ORIGEN, IMPORTE, IMPORTE_S_IVA, AlicIVA,
                              Total, CantidadUd, IdUnidadBase, Equiv_UDBase) VALUES
 ('FCC', '001000000503A', 0, 'ART0019', 'Bulón zincado N° 19', 'KG', 20, 0, 0, 20, 121, 100, 21, 2420, 20, 'KG', 1);
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, FECHASUBDIARIO, "NUMERO ASIENTO", MES_OPERATIVO, PERIODO, CUENTA,
                         "DEBE-HABER", IMPORTE, CABIMPORTE, DETALLE) VALUES
 ('FCC', '0010', '00000503', 'A', '2026-03-10', NULL, 1160, 3, 2026, '5.1.01.001', 'D', 2420, 2420, 'Compra de bulones'),
 ('FCC', '0010', '00000503', 'A', '2026-03-10', NULL, 1160, 3, 2026, '1004', 'H', 2420, 2420, 'Compra de bulones');
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, Importe, Importe_S_IVA, Moneda) VALUES
 ('PG', '000200000002X', 0, '2026-03-26', '1004', '   1', 'D''Agostino Hnos.', 2420, 2420, '   1');
INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN,
                           NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, IMPORTE, FECHA) VALUES
 ('PG', '000200000002X', '0002', '00000002', 'X', 'FCC', '001000000503A', '0010', '00000503', 'A', 'PG', '000200000002X', '1004', 2420, '2026-03-26');
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "NUMERO ASIENTO", MES_OPERATIVO, PERIODO, CUENTA, "DEBE-HABER",
                         IMPORTE, CABIMPORTE, DETALLE) VALUES
 ('PG', '0002', '00000002', 'X', '2026-03-26', 1204, 3, 2026, '1004', 'D', 2420, 2420, 'Pago de la factura 0010-00000503'),
 ('PG', '0002', '00000002', 'X', '2026-03-26', 1204, 3, 2026, '1.1.01.001', 'H', 2371.6, 2420, NULL),
 ('PG', '0002', '00000002', 'X', '2026-03-26', 1204, 3, 2026, '2.1.03.004', 'H', 48.4, 2420, NULL);
INSERT INTO VE_SALDOAPLICACION (TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, CUENTA, SALDO) VALUES
 ('FCC', '0010', '00000503', 'A', '1004', 0);

-- Stock vouchers: inventory adjustment STK5 0001-00000050X, transfer STK7
-- 0001-00000070X (out of warehouse 1, into warehouse 2) and goods received
-- IR 0001-00000080X.
INSERT INTO V_MV_STOCK (FECHA, TC, IDCOMPROBANTE, IDARTICULO, DEPOSITO, CANTIDAD, COSTO) VALUES
 ('2026-03-27', 'STK5', '000100000050X', 'ART0021', '1', 12, 135.25),
 ('2026-03-27', 'STK5', '000100000050X', 'ART0022', '1', -3, 410.5),
 ('2026-03-28', 'STK7', '000100000070X', 'ART0030', '1', -20, 95.75),
 ('2026-03-28', 'STK7', '000100000070X', 'ART0030', '2', 20, 95.75),
 ('2026-03-29', 'IR', '000100000080X', 'ART0019', '1', 50, 50),
 ('2026-03-29', 'IR', '000100000080X', 'ART0025', '1', 15.5, 1230.4);

-- The work order's seller earns 5 % of its amounts without tax.
UPDATE V_TA_VENDEDORES SET Comision = 5 WHERE IdVendedor = '1';
UPDATE V_TA_VENDEDORES SET Comision = 3.5 WHERE IdVendedor = '2';

-- The demo's mailing rule: the vouchers of its customers and suppliers are
-- mailed at once (no confirmation) to the account's contacts, from the
-- sending account's address; the suppliers of the payment order PG
-- 0002-00000002X and of the purchase order have an address of their own.
INSERT INTO v_ma_email (codigoactivador, baja, SinConfirmacion, De, Para, Asunto, Mensaje) VALUES
 ('FC NC ND FP NP RM OT PR NCFP CB CBCT PG FCC NCC OC', 0, 1, '', '', 'Su comprobante ',
  'Adjuntamos su comprobante. Saludos, Distribuidora Kestrova S.A.');
INSERT INTO ma_cuentasadic (Codigo, mail) VALUES
 ('1003', 'pedidos@nandu.example'),
 ('1004', 'pagos@dagostino.example');
