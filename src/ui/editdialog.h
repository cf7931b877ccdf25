#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QFormLayout;

namespace garo {

// The frame of the program's modal windows: a close box, nothing to minimise or maximise.
inline constexpr Qt::WindowFlags kModalWindowFlags
    = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

class Binder;
class Dataset;

// One control of an edit dialog, bound to a field of the dialog's dataset.
struct EditField
{
    // Break is no control: the fields after it stand in a new column beside the previous ones.
    enum Kind { Line, Memo, Check, Lookup, Date, DateTime, Time, Break };
    Kind kind = Line;
    QString label = {}; // "Imię:"; a check box shows it as its own text
    QString field = {};
    QString objectName = {}; // "edtImie"
    QString hint = {};
    QString suffix = {}; // a text after the control ("%")
    QString suffixField = {}; // a field of the row shown as plain text after the control
    bool readOnly = false; // shown only, on the tooltip colour
    Dataset *list = nullptr; // Lookup: the rows offered, their shown field and their key
    QString listField = {};
    QString keyField = {};
};

// Everything that makes one edit dialog different from another.
struct EditDialogDecl
{
    QString objectName = {};
    QString caption = {};
    QList<EditField> fields = {}; // in tab order
    QString saveCaption = QStringLiteral("&Zapisz"); // btnSaveAndClose
    QString cancelCaption = QStringLiteral("&Anuluj"); // btnCancelAndClose
};

// A modal dialog editing the current row of a list that its caller put into Edit or Insert
// state. Save posts (and closes when the post succeeded; a refused post leaves the dialog open
// with the input); cancel and the close box drop the changes.
class EditDialog : public QDialog
{
    Q_OBJECT

public:
    EditDialog(Dataset *dataset, const EditDialogDecl &decl, QWidget *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    Binder *binder() const { return m_binder; }
    QWidget *control(const QString &objectName) const;
    // The rows of labelled controls (of the last column), for a dialog that adds rows of its
    // own.
    QFormLayout *formLayout() const { return m_form; }
    // Runs after a successful save, before the dialog closes (some registers read the list
    // again there).
    void setAfterSave(std::function<void()> afterSave) { m_afterSave = std::move(afterSave); }

    // What the save button does; true when the dialog closed.
    bool save();

    void done(int result) override;

private:
    Dataset *m_dataset;
    Binder *m_binder;
    QFormLayout *m_form = nullptr;
    std::function<void()> m_afterSave;
};

// Gives a box the tooltip background, the colour of boxes that only inform.
void setInfoColour(QWidget *control);

} // namespace garo
