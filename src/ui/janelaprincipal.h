#pragma once

#include <QString>

namespace ravelo {

class Connection;
struct AppSettings;

// What the main window offers the forms it opens (the item editor, the login
// window): they depend on this and not on the main window's class, so they
// can be built and tested without it.
class JanelaPrincipal {
public:
    virtual ~JanelaPrincipal() = default;

    // The one connection and the deployment settings.
    virtual Connection &UniConnection1() = 0;
    virtual const AppSettings &settings() const = 0;

    // The list's current order: its number ("" when none) and the text of one
    // of its fields ("cliente", "fantasia"; "" when none).
    virtual QString qryListanumped() const = 0;
    virtual QString qryListaCampo(const QString &field) const = 0;
    // Makes the order with this number the list's current row, if it is listed.
    virtual bool locateNumped(const QString &numped) = 0;
    // Runs the pending-order search again, as "Pesquisar" does.
    virtual void pesquisarNovamente() = 0;

    // The stock shortage report of the order NumPed, headed by the list's
    // current order, in its preview.
    virtual void RelatorioSemEstoque(const QString &NumPed) = 0;

    // Names the logged-in user on the logoff button.
    virtual void logadoComo(const QString &login) = 0;
    // Brings the main window to the front.
    virtual void trazerParaFrente() = 0;
};

} // namespace ravelo
