// The base form's machine and download helpers.
#include "modelo/ui/frmmodelo.h"

#include "modelo/ambiente.h"
#include "modelo/download.h"
#include "modelo/modelovalues.h"
#include "modelo/ui/progresso.h"

#include <QUrl>

namespace ravelo {

// Each method down to NumeroSerie forwards to the modelo function of the same name with the same
// arguments; only MapearUnidadeRede and ShowFolder add anything of the form's own.
void TfrmModelo::bloquearUSB()
{
    modelo::bloquearUSB();
}

void TfrmModelo::desbloquearUSB()
{
    modelo::desbloquearUSB();
}

void TfrmModelo::CriarAtalho(const QString &ANomeArquivo, const QString &AParametros,
                             const QString &ADiretorioInicial, const QString &ANomedoAtalho,
                             const QString &APastaDoAtalho)
{
    modelo::CriarAtalho(ANomeArquivo, AParametros, ADiretorioInicial, ANomedoAtalho, APastaDoAtalho);
}

void TfrmModelo::EscondeTaskBar(bool Visible)
{
    modelo::EscondeTaskBar(Visible);
}

QString TfrmModelo::Func_getComputerName() const
{
    return modelo::Func_getComputerName();
}

QString TfrmModelo::SysUserName() const
{
    return modelo::SysUserName();
}

QString TfrmModelo::SysTempDir() const
{
    return modelo::SysTempDir();
}

QString TfrmModelo::SysWinDir() const
{
    return modelo::SysWinDir();
}

void TfrmModelo::MapearUnidadeRede()
{
    // The form keeps its own copy of the application settings, and modelo reads the share from
    // that copy.
    modelo::MapearUnidadeRede(m_settings);
}

bool TfrmModelo::DetectarInternet() const
{
    return modelo::DetectarInternet();
}

void TfrmModelo::ExecutePrograma(const QString &Nome, const QString &Parametros)
{
    modelo::ExecutePrograma(Nome, Parametros);
}

void TfrmModelo::TrimAppMemorySize()
{
    modelo::TrimAppMemorySize();
}

void TfrmModelo::DeletaArqTemporarios()
{
    modelo::DeletaArqTemporarios();
}

void TfrmModelo::ListarArquivos(const QString &Diretorio, bool Sub)
{
    modelo::ListarArquivos(Diretorio, Sub);
}

void TfrmModelo::ShowFolder(const QString &strFolder)
{
    // The handle comes from winId() of the top-level window, not of this form, passed as an
    // integer; asking for it makes that window native if it was not.
    modelo::ShowFolder(strFolder, static_cast<quintptr>(window()->winId()));
}

QString TfrmModelo::NumeroSerie(const QString &Unidade) const
{
    return modelo::NumeroSerie(Unidade);
}

void TfrmModelo::BaixaUnico()
{
    // The progress window lives on the stack, so it and its dialog are gone once the download
    // returns; the file NomeDoArquivo names goes into the executable's directory, using the FTP
    // settings.
    ProgressWindow progress(NomeDoArquivo, this);
    modelo::BaixaUnico(m_idFtp, m_settings, platform::executableDir(), NomeDoArquivo, &progress);
}

void TfrmModelo::BaixarAquivo(const QString &Arquivo, const QString &Dest)
{
    ProgressWindow progress(Arquivo, this);
    // Unlike BaixaUnico, this passes only the settings and not m_idFtp.
    modelo::BaixarAquivo(m_settings, Arquivo, Dest, &progress);
}

bool TfrmModelo::DownloadFile(const QString &Source, const QString &Dest)
{
    // The file's name only: an address may carry an account.
    ProgressWindow progress(QUrl(Source).fileName(), this);
    return modelo::DownloadFile(Source, Dest, &progress);
}

} // namespace ravelo
