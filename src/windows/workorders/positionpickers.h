#pragma once

#include "ui/editdialog.h"

#include <functional>

class QToolButton;

namespace garo {

class Binder;
class TdmfAsortyment;
class TdmfKontrahenci;
class TdmfZW;

// The texts that tell the two position pickers apart.
struct PositionPickerDecl
{
    QString objectName = {};
    QString caption = {};
    QString codeLabel = {};
    QString listHint = {}; // the button that opens the catalogue lookup
    QString nameHint = {};
    QString codeHint = {};
    QString quantityHint = {};
    QString priceHint = {};
    QString valueHint = {};
    QString descriptionHint = {};
};

// One position of the current work order, which the caller has put into Insert or Edit state:
// its catalogue item is picked from a lookup (code, name, unit, price and VAT rate are copied
// from it), quantity, price and description are typed. "&Zapisz" saves it; "&Anuluj" and the
// close box drop what was not saved.
class PositionPicker : public EditDialog
{
    Q_OBJECT
public:
    // The list button: the catalogue lookup; a chosen item's values go into the position,
    // keeping its quantity and description. Nothing changes when the lookup is cancelled.
    void pickItem();
    // "&Przelicz": the net values from the quantity, price and discount now in the boxes.
    void recalculate();

    QToolButton *listButton() const { return m_listButton; }

protected:
    // `chooseItem` shows the catalogue lookup and tells whether an item was chosen (it is
    // then the current row of the catalogue list); `recalc` prices the position.
    PositionPicker(TdmfZW *dmf, Dataset *positions, TdmfAsortyment *asortyment,
                   const PositionPickerDecl &decl, std::function<bool()> chooseItem,
                   std::function<void()> recalc, QWidget *parent);

    void showEvent(QShowEvent *event) override;

private:
    TdmfZW *m_dmf;
    TdmfAsortyment *m_asortyment;
    std::function<bool()> m_chooseItem;
    std::function<void()> m_recalc;
    Binder *m_orderBinder;
    QToolButton *m_listButton;
};

// "Czynność obsługowa": a service position (qryZwPozUs) with its activity picked from the
// service activities.
class TZwCzynObs : public PositionPicker
{
    Q_OBJECT
public:
    TZwCzynObs(TdmfZW *dmf, TdmfAsortyment *asortyment, QWidget *parent = nullptr);
};

// "Część lub Materiał": a material or part position (qryZwPozCiM) with its item picked from
// the materials and parts.
class TZwCiM : public PositionPicker
{
    Q_OBJECT
public:
    TZwCiM(TdmfZW *dmf, TdmfAsortyment *asortyment, TdmfKontrahenci *kontrahenci,
           QWidget *parent = nullptr);
};

} // namespace garo
