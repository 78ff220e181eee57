-- Tables and columns of the business database that Ravelo reads and writes.
-- The business system owns the database; this is the part Ravelo relies on.
SET NAMES utf8mb4;

CREATE TABLE cadperfil (
    codperfil INT NOT NULL PRIMARY KEY,
    descricao VARCHAR(40) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadperfil2 (
    codperfil2 INT NOT NULL PRIMARY KEY,
    descricao2 VARCHAR(40) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadusuario (
    codusur INT NOT NULL PRIMARY KEY,
    login VARCHAR(15) NOT NULL,
    senha VARBINARY(64) NULL,
    perfil INT NULL,
    status CHAR(1) NULL,
    codcaixa INT NULL,
    codfunc INT NULL,
    mensagensfinanc CHAR(1) NULL,
    AlteraCompra CHAR(1) NULL,
    AlteraJuros CHAR(1) NULL,
    EstornaPedido CHAR(1) NULL,
    AlteraContrato CHAR(1) NULL,
    liberaseparacao CHAR(1) NULL,
    KEY ix_cadusuario_login (login)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE paramgerais (
    codparam INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    PedidosOrcamentoAPP CHAR(1) NULL,
    CortarEstoqueAPP CHAR(1) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadcliente (
    codcli INT NOT NULL PRIMARY KEY,
    cliente VARCHAR(150) NULL,
    fantasia VARCHAR(100) NULL,
    cidade VARCHAR(30) NULL,
    uf VARCHAR(40) NULL,
    tel1 VARCHAR(15) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadfunc (
    codfunc INT NOT NULL PRIMARY KEY,
    nome VARCHAR(50) NULL,
    tipovendedor CHAR(1) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadprod (
    codprod INT NOT NULL PRIMARY KEY,
    descricao VARCHAR(100) NULL,
    und VARCHAR(6) NULL,
    qtestoque DECIMAL(18,4) NOT NULL DEFAULT 0,
    pcusto DECIMAL(18,4) NULL,
    prconcorrente DECIMAL(18,4) NULL,
    percomis DECIMAL(18,4) NULL,
    PerComissExt DECIMAL(18,4) NULL,
    iss DECIMAL(18,4) NULL,
    perinss DECIMAL(18,4) NULL,
    percsll DECIMAL(18,4) NULL,
    perirpj DECIMAL(18,4) NULL,
    percofins DECIMAL(18,4) NULL,
    percdebpiscofins DECIMAL(18,4) NULL,
    percustoop DECIMAL(18,4) NULL,
    vlcustooperacional DECIMAL(18,4) NULL,
    percdebicms DECIMAL(18,4) NULL,
    vldebicms DECIMAL(18,4) NULL,
    vlmenorpreco DECIMAL(18,4) NULL,
    menorprvarejo DECIMAL(18,4) NULL,
    prvarejo DECIMAL(18,4) NULL,
    percomissvarejo DECIMAL(18,4) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE pedido (
    numped BIGINT NOT NULL PRIMARY KEY,
    Pronto CHAR(1) NOT NULL DEFAULT 'N',
    dtpedido DATE NULL,
    HrPedido TIME NULL,
    codcli INT NULL,
    codfunc INT NULL,
    numpedtab BIGINT NULL,
    codtab INT NULL,
    lote INT NULL,
    dtfatura DATE NULL,
    tipopedido CHAR(1) NULL,
    dtcancel DATE NULL,
    vltotal DECIMAL(18,4) NULL,
    vldesconto DECIMAL(18,4) NULL,
    vlliquido DECIMAL(18,4) NULL,
    vlorigin DECIMAL(18,4) NULL,
    vlcusto DECIMAL(18,4) NULL,
    vlcomissao DECIMAL(18,4) NULL,
    PercComiss DOUBLE NULL,
    perlucro DOUBLE NULL,
    perlucroreal DOUBLE NULL,
    vlpcustovenda DECIMAL(18,4) NULL,
    vlpcustovendareal DECIMAL(18,4) NULL,
    KEY ix_pedido_pronto (Pronto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE pedidoitens (
    coditem INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    numped BIGINT NOT NULL,
    codfunc INT NULL,
    codcli INT NULL,
    codprod INT NOT NULL,
    qt DECIMAL(18,4) NOT NULL DEFAULT 0,
    punit DECIMAL(18,4) NULL,
    vlliq DECIMAL(18,4) NULL,
    percomissao DECIMAL(18,4) NULL,
    pcusto DECIMAL(18,4) NULL,
    vlcusto DECIMAL(18,4) NULL,
    vllucro DECIMAL(18,4) NULL,
    perlucro DECIMAL(18,4) NULL,
    vllucroreal DECIMAL(18,4) NULL,
    perlucroreal DECIMAL(18,4) NULL,
    vlcomissao DECIMAL(18,4) NULL,
    KEY ix_pedidoitens_numped (numped),
    KEY ix_pedidoitens_codprod (codprod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE ruptura (
    codruptura INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    CodFilial INT NULL,
    CodProd INT NULL,
    CodCli INT NULL,
    Qt DECIMAL(18,4) NULL,
    Data DATE NULL,
    Hora TIME NULL,
    CodUsur INT NULL,
    Usuario VARCHAR(30) NULL,
    NumPed BIGINT NULL,
    VLUNIT DECIMAL(18,4) NULL,
    KEY ix_ruptura_numped (NumPed)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadmoeda (
    codmoeda VARCHAR(10) NOT NULL PRIMARY KEY,
    tipo VARCHAR(20) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE calendario (
    data DATE NOT NULL PRIMARY KEY,
    feriado CHAR(1) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE nfsaidasitens (
    codnfitem INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    codprod INT NULL,
    und VARCHAR(6) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE nfentradasitens (
    codnfitem INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    codprod INT NULL,
    und VARCHAR(6) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
