#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

namespace garo {

class Binder;
class Dataset;

// One control of an edit dialog, bound to a field of the dialog's dataset.
struct EditField
{
    enum Kind { Line, Memo, Check, Lookup, Date, DateTime, Time };
    Kind kind = Line;
    QString label = {}; // "Imię:"; a check box shows it as its own text
    QString field = {};
    QString objectName = {}; // "edtImie"
    QString hint = {};
    QString suffix = {}; // a text after the control ("%")
    Dataset *list = nullptr; // Lookup: the rows offered, their shown field and their key
    QString listField = {};
    QString keyField = {};
};

// A modal dialog editing the current row of a list that its caller put into Edit or Insert
// state. Save posts (and closes when the post succeeded; a refused post leaves the dialog open
// with the input); cancel and the close box drop the changes.
class EditDialog : public QDialog
{
    Q_OBJECT

public:
    EditDialog(Dataset *dataset, const QString &objectName, const QString &caption,
               const QList<EditField> &fields, QWidget *parent = nullptr,
               const QString &saveCaption = QStringLiteral("&Zapisz"),
               const QString &cancelCaption = QStringLiteral("&Anuluj"));

    Dataset *dataset() const { return m_dataset; }
    Binder *binder() const { return m_binder; }
    QWidget *control(const QString &objectName) const;
    // Runs after a successful save, before the dialog closes (some registers read the list
    // again there).
    void setAfterSave(std::function<void()> afterSave) { m_afterSave = std::move(afterSave); }

    // What the save button does; true when the dialog closed.
    bool save();

    void done(int result) override;

private:
    Dataset *m_dataset;
    Binder *m_binder;
    std::function<void()> m_afterSave;
};

} // namespace garo
