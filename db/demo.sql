-- A demo shop. Expects the login key in @chave (the demo script sets it from
-- the settings file) so the stored passwords match what the program sends.
SET NAMES utf8mb4;

INSERT INTO paramgerais (PedidosOrcamentoAPP, CortarEstoqueAPP) VALUES ('N', 'S');

INSERT INTO cadperfil (codperfil, descricao) VALUES (1, 'ADMINISTRADOR'), (2, 'VENDAS'), (3, 'CAIXA');
INSERT INTO cadperfil2 (codperfil2, descricao2) VALUES (1, 'GERAL');

-- Passwords: DEMO/demo, MARIA/maria12, CAIXA/caixa1 (stored in capitals by the
-- business system), VENDAS/vendas (code 0), BLOQUEADO/bloq (refused, status N).
INSERT INTO cadusuario (codusur, login, senha, perfil, status, codcaixa, codfunc, mensagensfinanc,
                        AlteraCompra, AlteraJuros, EstornaPedido, AlteraContrato, liberaseparacao) VALUES
    (1, 'DEMO',      AES_ENCRYPT('demo', @chave),    1, 'S', 1, 1, 'S', 'S', 'S', 'S', 'S', 'S'),
    (2, 'MARIA',     AES_ENCRYPT('maria12', @chave), 2, NULL, NULL, 2, 'N', 'N', 'N', 'N', 'N', 'N'),
    (3, 'BLOQUEADO', AES_ENCRYPT('bloq', @chave),    2, 'N', NULL, 3, 'N', 'N', 'N', 'N', 'N', 'N'),
    (0, 'VENDAS',    AES_ENCRYPT('vendas', @chave),  2, 'S', NULL, 4, 'N', 'N', 'N', 'N', 'N', 'N'),
    (4, 'CAIXA',     AES_ENCRYPT('CAIXA1', @chave),  3, 'S', 2, NULL, 'S', 'N', 'N', 'N', 'N', 'N');

INSERT INTO cadfunc (codfunc, nome, tipovendedor) VALUES
    (1, 'ANA PAULA SOUZA', 'I'),
    (2, 'BRUNO FERREIRA', 'E'),
    (3, 'CARLA MENDES', 'I'),
    (4, 'DIEGO ALMEIDA', NULL),
    (5, 'ELISA RAMOS', 'i');

INSERT INTO cadcliente (codcli, cliente, fantasia, cidade, uf, tel1) VALUES
    (1,  'MERCADO BOA VISTA LTDA', 'BOA VISTA', 'CAMPINAS', 'SP', '(19)3232-1000'),
    (2,  'PADARIA SAO JORGE ME', 'PAO QUENTE', 'SANTOS', 'SP', '(13)3222-4500'),
    (3,  'COMERCIAL IRMAOS COSTA LTDA', 'IRMAOS COSTA', 'BELO HORIZONTE', 'MG', '(31)3333-7800'),
    (4,  'JOSE CARLOS PEREIRA', 'ZE DA ESQUINA', 'CURITIBA', 'PR', '(41)99876-1234'),
    (5,  'SUPERMERCADO PRIMAVERA S/A', 'PRIMAVERA', 'GOIANIA', 'GO', '(62)3241-0099'),
    (6,  'LANCHONETE SABOR & CIA', 'SABOR & CIA', 'RECIFE', 'PE', '(81)3421-5566'),
    (7,  'DISTRIBUIDORA NORTE SUL LTDA', 'NORTE SUL', 'MANAUS', 'AM', '(92)3622-1212'),
    (8,  'MARIA DAS GRACAS OLIVEIRA', 'MERCEARIA DA GRACA', 'SALVADOR', 'BA', '(71)98888-3030'),
    (9,  'ATACADAO DO POVO EIRELI', 'ATACADAO', 'FORTALEZA', 'CE', '(85)3244-7070'),
    (10, 'EMPORIO D''OESTE LTDA', 'EMPORIO D''OESTE', 'CHAPECO', 'SC', '(49)3322-4141'),
    (11, 'RESTAURANTE BOM PRATO', 'BOM PRATO', 'PORTO ALEGRE', 'RS', '(51)3211-9090'),
    (12, 'CONVENIENCIA 24H LTDA', 'PARADA 24H', 'BRASILIA', 'DF', '(61)3344-5656');

-- qtestoque as the business system keeps it: what is left once every pending
-- order took its quantities. Three products are short (below zero: oil,
-- detergent, tomato sauce), two exactly covered (zero: sugar, sardines), the
-- rest plentiful. Taxes are percentages of the competitor price; operating
-- cost and ICMS are stored values.
INSERT INTO cadprod (codprod, descricao, und, qtestoque, pcusto, prconcorrente, percomis, PerComissExt,
                     iss, perinss, percsll, perirpj, percofins, percdebpiscofins, percustoop,
                     vlcustooperacional, percdebicms, vldebicms, vlmenorpreco, menorprvarejo, prvarejo,
                     percomissvarejo) VALUES
    (1,  'ARROZ TIPO 1 5KG',            'UN', 120, 18.9000, 26.9000, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, 5, 1.25, 18, 4.84, 24.90, 25.90, 26.90, 1),
    (2,  'FEIJAO CARIOCA 1KG',          'UN',   4,  6.2000,  8.9900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, 5, 0.45, 12, 1.08,  7.99,  8.49,  8.99, 1),
    (3,  'ACUCAR REFINADO 1KG',         'UN',   0,  3.1000,  4.5900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, NULL, NULL, NULL, NULL, 3.99, 4.29, 4.59, 1),
    (4,  'OLEO DE SOJA 900ML',          'UN',  -2,  5.4000,  7.4900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, 5, 0.37, 18, 1.35,  6.99,  7.19,  7.49, 1),
    (5,  'CAFE TORRADO 500G',           'UN',   6, 11.5000, 16.9000, 3, 4, NULL, NULL, 1.08, 1.2, 3, 0.65, 5, 0.85, 18, 3.04, 14.90, 15.90, 16.90, 1),
    (6,  'LEITE INTEGRAL 1L',           'UN',  48,  3.6000,  4.9900, 2, 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 4.49, 4.79, 4.99, 1),
    (7,  'MACARRAO ESPAGUETE 500G',     'UN',  10,  2.8000,  4.2900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, NULL, NULL, 18, 0.77, 3.79, 3.99, 4.29, 1),
    (8,  'SABAO EM PO 1KG',             'CX',  15,  8.9000, 12.9000, 2.5, 3.5, 5, NULL, 1.08, 1.2, 3, 0.65, 5, 0.65, 18, 2.32, 11.90, 12.49, 12.90, 1),
    (9,  'DETERGENTE NEUTRO 500ML',     'UN',  -3,  1.4000,  2.2900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, NULL, NULL, NULL, NULL, 1.99, 2.09, 2.29, 1),
    (10, 'PAPEL HIGIENICO 12 ROLOS',    'PC',  30, 14.2000, 19.9000, 2, 3, NULL, 2, 1.08, 1.2, 3, 0.65, 5, 1.00, 18, 3.58, 17.90, 18.90, 19.90, 1),
    (11, 'REFRIGERANTE COLA 2L',        'UN',   8,  5.9000,  8.9900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, 5, 0.45, 18, 1.62, 7.99, 8.49, 8.99, 1),
    (12, 'AGUA MINERAL 1,5L',           'UN',  60,  1.1000,  1.9900, 1, 2, NULL, NULL, NULL, NULL, 3, 0.65, NULL, NULL, NULL, NULL, 1.59, 1.79, 1.99, 1),
    (13, 'BISCOITO RECHEADO 140G',      'UN',   7,  1.6000,  2.7900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, NULL, NULL, 18, 0.50, 2.39, 2.59, 2.79, 1),
    (14, 'SARDINHA EM LATA 125G',       'UN',   0,  3.9000,  5.9900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, 5, 0.30, 18, 1.08, 5.29, 5.59, 5.99, 1),
    (15, 'FARINHA DE TRIGO 1KG',        'UN',  25,  3.3000,  4.9900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, NULL, NULL, NULL, NULL, 4.39, 4.69, 4.99, 1),
    (16, 'MOLHO DE TOMATE 340G',        'UN',  -5,  1.9000,  2.9900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, NULL, NULL, 18, 0.54, 2.59, 2.79, 2.99, 1),
    (17, 'SABONETE 90G',                'UND', 40,  1.2000,  2.1900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, NULL, NULL, NULL, NULL, 1.89, 1.99, 2.19, 1),
    (18, 'CREME DENTAL 90G',            'UN',   6,  2.7000,  4.4900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, NULL, NULL, NULL, NULL, 3.99, 4.19, 4.49, 1),
    (19, 'ESPONJA DUPLA FACE C/3',      'PCA',  9,  2.1000,  3.4900, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, NULL, NULL, NULL, NULL, 2.99, 3.19, 3.49, 1),
    (20, 'AMACIANTE 2L',                'FR',   9,  7.8000, 11.9000, 2, 3, NULL, NULL, 1.08, 1.2, 3, 0.65, 5, 0.60, 18, 2.14, 10.90, 11.49, 11.90, 1);

-- Thirty pending orders, one every few hours.
INSERT INTO pedido (numped, Pronto, dtpedido, HrPedido, codcli, codfunc, numpedtab, codtab, lote,
                    dtfatura, tipopedido, dtcancel, vltotal, vldesconto, vlliquido)
SELECT 1000 + seq, 'N',
       DATE_SUB(CURRENT_DATE, INTERVAL (30 - seq) DIV 4 DAY),
       SEC_TO_TIME(8 * 3600 + seq * 1234 % 36000),
       1 + seq % 12, 1 + seq % 4,
       IF(seq % 7 = 0, NULL, 5000 + seq), IF(seq % 7 = 0, 3, 0),
       IF(seq % 5 = 0, 0, NULL), NULL, 'V', NULL, 0, IF(seq % 6 = 0, 5, 0), 0
FROM seq_1_to_30;

-- Three items per order, each from a different product.
INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit)
SELECT p.numped, p.codfunc, p.codcli, ((p.numped + o.delta) % 20) + 1, 1 + (p.numped + o.delta) % 6,
       pr.prconcorrente
FROM pedido p
JOIN (SELECT 0 delta UNION ALL SELECT 5 UNION ALL SELECT 11) o
JOIN cadprod pr ON pr.codprod = ((p.numped + o.delta) % 20) + 1;

-- An order that shows every case of stock against quantity: above, equal,
-- below, exactly zero and negative (the editor's FALTA column and the shortage
-- report look at each line alone; only the negative one is short); its seller
-- is missing from cadfunc.
INSERT INTO pedido (numped, Pronto, dtpedido, HrPedido, codcli, codfunc, numpedtab, codtab, lote,
                    dtfatura, tipopedido, dtcancel, vltotal, vldesconto, vlliquido)
VALUES (1040, 'N', CURRENT_DATE, '17:45:00', 5, 99, 5040, 0, NULL, NULL, 'V', NULL, 0, 10, 0);
INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit) VALUES
    (1040, 99, 5, 1, 10, 26.90),
    (1040, 99, 5, 5, 6, 16.90),
    (1040, 99, 5, 2, 5, 8.99),
    (1040, 99, 5, 3, 5, 4.59),
    (1040, 99, 5, 4, 5, 7.49);

-- Orders that must not be listed, one for each rule of the list.
INSERT INTO pedido (numped, Pronto, dtpedido, HrPedido, codcli, codfunc, numpedtab, codtab, lote,
                    dtfatura, tipopedido, dtcancel, vltotal, vldesconto, vlliquido) VALUES
    (2001, 'N', CURRENT_DATE, '09:00:00', 1, 1, 0, 0, NULL, NULL, 'V', NULL, 0, 0, 0),            -- no table order
    (2002, 'N', CURRENT_DATE, '09:05:00', 999, 1, 6002, 0, NULL, NULL, 'V', NULL, 0, 0, 0),        -- customer missing
    (2003, 'N', CURRENT_DATE, '09:10:00', 2, 2, 6003, 0, 7, NULL, 'V', NULL, 0, 0, 0),             -- in a batch
    (2004, 'S', CURRENT_DATE, '09:15:00', 3, 3, 6004, 0, NULL, NULL, 'V', NULL, 0, 0, 0),          -- already cut
    (2005, 'N', CURRENT_DATE, '09:20:00', 4, 1, 6005, 0, NULL, CURRENT_DATE, 'V', NULL, 0, 0, 0),  -- invoiced
    (2006, 'N', CURRENT_DATE, '09:25:00', 5, 2, 6006, 0, NULL, NULL, 'O', NULL, 0, 0, 0),          -- quotation
    (2007, 'N', CURRENT_DATE, '09:30:00', 6, 3, 6007, 0, NULL, NULL, 'V', CURRENT_DATE, 0, 0, 0),  -- cancelled
    (2008, 'N', CURRENT_DATE, '09:35:00', 7, 4, 6008, 0, NULL, NULL, NULL, NULL, 0, 0, 0)          -- no type
;
INSERT INTO pedidoitens (numped, codfunc, codcli, codprod, qt, punit)
SELECT p.numped, p.codfunc, p.codcli, 6, 2, 4.99 FROM pedido p WHERE p.numped BETWEEN 2001 AND 2008;

-- Line values and order totals as the business system leaves them.
UPDATE pedidoitens i JOIN cadprod p ON p.codprod = i.codprod
SET i.vlliq = ROUND(i.qt * i.punit, 2), i.pcusto = p.pcusto, i.vlcusto = p.pcusto * i.qt,
    i.percomissao = p.percomis, i.vlcomissao = ROUND(p.percomis / 100 * i.punit, 2),
    i.vllucro = ROUND((i.punit - p.pcusto) * i.qt, 2),
    i.perlucro = ROUND((i.punit - p.pcusto) * 100 / i.punit, 2),
    i.vllucroreal = ROUND((i.punit - p.pcusto) * i.qt, 2),
    i.perlucroreal = ROUND((i.punit - p.pcusto) * 100 / i.punit, 2);

UPDATE pedido p JOIN (SELECT numped, SUM(vlliq) total, SUM(vlcusto) custo, SUM(vlcomissao) comissao
                      FROM pedidoitens GROUP BY numped) t ON t.numped = p.numped
SET p.vltotal = t.total, p.vlliquido = t.total - p.vldesconto, p.vlorigin = t.total - p.vldesconto,
    p.vlcusto = t.custo, p.vlcomissao = t.comissao;

INSERT INTO cadmoeda (codmoeda, tipo) VALUES ('BRL', 'REAL'), ('USD', 'DOLAR'), ('PYG', 'GUARANI');

INSERT INTO calendario (data, feriado) VALUES
    ('2026-01-01', 'S'), ('2026-02-16', 'S'), ('2026-02-17', 'S'), ('2026-04-03', 'S'),
    ('2026-04-21', 'S'), ('2026-05-01', 'S'), ('2026-06-04', 'S'), ('2026-09-07', 'S'),
    ('2026-10-12', 'S'), ('2026-11-02', 'S'), ('2026-11-15', 'S'), ('2026-11-20', 'S'),
    ('2026-12-24', 'N'), ('2026-12-25', 'S'), ('2027-01-01', 'S');

INSERT INTO nfsaidasitens (codprod, und) VALUES (17, 'UND'), (19, 'PCA'), (1, 'UN');
INSERT INTO nfentradasitens (codprod, und) VALUES (20, 'FR'), (8, 'CX'), (2, 'PT');
