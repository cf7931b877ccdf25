#pragma once

#include "modules/catalogue/dmfasortyment.h"

#include "ui/lookupwindow.h"
#include "ui/menuentry.h"
#include "ui/registerview.h"

#include <QSqlDatabase>

namespace garo {

class TdmfKontrahenci;

// "Materiały i części": the register of materials and parts. Its own customers module serves
// the supplier and producer choices of the dialog.
class TMatCze : public RegisterView
{
    Q_OBJECT
public:
    TMatCze(const QSqlDatabase &db, const Config &config, QWidget *parent = nullptr);
    TdmfAsortyment *dmfAsortyment() const { return m_dmf; }
    TdmfKontrahenci *dmfKontrahenci() const { return m_kontrahenci; }

private:
    TMatCze(TdmfAsortyment *dmf, TdmfKontrahenci *kontrahenci, QWidget *parent);
    TdmfAsortyment *m_dmf;
    TdmfKontrahenci *m_kontrahenci;
};

// Picks a material or part from the caller's catalogue module, switching it to materials and
// reading it again. On Accepted the chosen entry is the current row of qryAsortyment.
class TMatCzeLW : public LookupWindow
{
    Q_OBJECT
public:
    TMatCzeLW(TdmfAsortyment *dmf, TdmfKontrahenci *kontrahenci, QWidget *parent = nullptr);
};

// "Czynności obsługowe": the register of service activities.
class TCO : public RegisterView
{
    Q_OBJECT
public:
    TCO(const QSqlDatabase &db, const Config &config, QWidget *parent = nullptr);
    TdmfAsortyment *dmfAsortyment() const { return m_dmf; }

private:
    TCO(TdmfAsortyment *dmf, QWidget *parent);
    TdmfAsortyment *m_dmf;
};

// Picks a service activity from the caller's catalogue module, switching it to services and
// reading it again. On Accepted the chosen activity is the current row of qryAsortyment.
class TCoLW : public LookupWindow
{
    Q_OBJECT
public:
    explicit TCoLW(TdmfAsortyment *dmf, QWidget *parent = nullptr);
};

// The main menu's items of the catalogue: "M&ateriały i części" and "&Czynności obsługowe".
QList<MenuEntry> catalogueMenuEntries();

} // namespace garo
