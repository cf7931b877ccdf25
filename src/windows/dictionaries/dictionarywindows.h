#pragma once

#include "ui/menuentry.h"
#include "ui/registerview.h"

#include <QSqlDatabase>

namespace garo {

class TdmfSlowniki;

// A dictionary edited in its grid, on a data module of its own.
class DictionaryWindow : public RegisterView
{
    Q_OBJECT
public:
    TdmfSlowniki *dmfSlowniki() const { return m_dmf; }

protected:
    // The window's query of its own data module.
    using Query = Dataset *(TdmfSlowniki::*)() const;
    DictionaryWindow(const RegisterDecl &decl, const QSqlDatabase &db, Query query,
                     QWidget *parent);

private:
    DictionaryWindow(const RegisterDecl &decl, TdmfSlowniki *dmf, Query query, QWidget *parent);
    TdmfSlowniki *m_dmf;
};

// "Jednostki miary"
class TJednostkiMiary : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TJednostkiMiary(const QSqlDatabase &db, QWidget *parent = nullptr);
};

// "Stawki VAT"
class TStVAT : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TStVAT(const QSqlDatabase &db, QWidget *parent = nullptr);
};

// "Marki pojazdów"
class TMarki : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TMarki(const QSqlDatabase &db, QWidget *parent = nullptr);
};

// "Punkty obsługowe"
class TPktUs : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TPktUs(const QSqlDatabase &db, QWidget *parent = nullptr);
};

// "Ostatni numer faktury": the invoice numbering series, newest first.
class TOstNrFakt : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TOstNrFakt(const QSqlDatabase &db, QWidget *parent = nullptr);
};

// The main menu's items of the mechanics, the four dictionaries and the invoice numbering.
QList<MenuEntry> dictionaryMenuEntries();

} // namespace garo
