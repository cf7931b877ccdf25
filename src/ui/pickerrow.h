#pragma once

#include <QString>
#include <QWidget>

class QFormLayout;
class QLineEdit;
class QToolButton;

namespace garo {

// One "box plus … button" row of a dialog.
struct PickerDecl
{
    QString label = {}; // "Klient:", the row's label in the form
    QString boxName = {}; // "edtKlient"
    QString buttonName = {}; // "btnKlienci"
    QString hint = {}; // the button's tooltip: "Wybierz klienta"
};

// The box shows the picked record and only informs: read-only, on the tooltip colour, out of
// the tab order (a click still gives it the focus, to copy from it). The "..." button picks
// another record: connect pickRequested() to a picker such as pickCustomer(), which returns
// the picked values or nothing when the user cancelled, and store and show what it returns.
// A box bound to a field of the dialog's data shows that instead (bind box() to a binder).
class PickerRow : public QWidget
{
    Q_OBJECT

public:
    explicit PickerRow(const PickerDecl &decl, QWidget *parent = nullptr);

    QLineEdit *box() const { return m_box; }
    QToolButton *button() const { return m_button; }

signals:
    // The button was clicked.
    void pickRequested();

private:
    QLineEdit *m_box;
    QToolButton *m_button;
};

// Puts a picker row into `form` at `row` (-1: after the last row), labelled with the
// declaration's label, whose buddy is the button.
PickerRow *addPickerRow(QFormLayout *form, const PickerDecl &decl, int row = -1);

} // namespace garo
