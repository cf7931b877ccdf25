#pragma once

#include "data/registerview.h"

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
    DictionaryWindow(const RegisterDecl &decl, TdmfSlowniki *dmf, Dataset *dataset,
                     QWidget *parent);

private:
    TdmfSlowniki *m_dmf;
};

// "Jednostki miary"
class TJednostkiMiary : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TJednostkiMiary(const QSqlDatabase &db, QWidget *parent = nullptr);

private:
    TJednostkiMiary(TdmfSlowniki *dmf, QWidget *parent);
};

// "Stawki VAT"
class TStVAT : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TStVAT(const QSqlDatabase &db, QWidget *parent = nullptr);

private:
    TStVAT(TdmfSlowniki *dmf, QWidget *parent);
};

// "Marki pojazdów"
class TMarki : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TMarki(const QSqlDatabase &db, QWidget *parent = nullptr);

private:
    TMarki(TdmfSlowniki *dmf, QWidget *parent);
};

// "Punkty obsługowe"
class TPktUs : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TPktUs(const QSqlDatabase &db, QWidget *parent = nullptr);

private:
    TPktUs(TdmfSlowniki *dmf, QWidget *parent);
};

// "Ostatni numer faktury": the invoice numbering series, newest first.
class TOstNrFakt : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit TOstNrFakt(const QSqlDatabase &db, QWidget *parent = nullptr);

private:
    TOstNrFakt(TdmfSlowniki *dmf, QWidget *parent);
};

} // namespace garo
