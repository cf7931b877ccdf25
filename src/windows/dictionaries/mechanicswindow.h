#pragma once

#include "ui/editdialog.h"
#include "ui/registerview.h"

#include <QSqlDatabase>

namespace garo {

class TdmfMechanicy;

// "Mechanicy": the register of the workshop's mechanics.
class TMechanicy : public RegisterView
{
    Q_OBJECT
public:
    explicit TMechanicy(const QSqlDatabase &db, QWidget *parent = nullptr);
    TdmfMechanicy *dmfMechanicy() const { return m_dmf; }

private:
    TMechanicy(TdmfMechanicy *dmf, QWidget *parent);
    TdmfMechanicy *m_dmf;
};

// "Mechanik": one mechanic of the register's list, new or edited.
class TdlgMechanik : public EditDialog
{
    Q_OBJECT
public:
    TdlgMechanik(TdmfMechanicy *dmf, QWidget *parent = nullptr);
};

} // namespace garo
