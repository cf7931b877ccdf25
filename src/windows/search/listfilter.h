#pragma once

#include "filterdialog.h"

#include "ui/registerview.h"

#include <QObject>
#include <QPointer>

namespace garo {

// The object names of a list window's two filter actions.
struct FilterActionNames
{
    QString edit = QStringLiteral("actFilterEdit");
    QString toggle = QStringLiteral("actFiltr");
};

// The filter actions for a list window's declaration: "&Edytuj filtr" (Ctrl+E) and
// "&Filtruj dane" (Ctrl+F), a check button whose mark shows whether the list is filtered.
// They work on the ListFilter the window makes once its list is open.
QList<ActionDecl> filterActions(const FilterActionNames &names = {});

// A list window's filter: its criteria, the condition text built from them (kept while
// filtering is off) and whether the list is filtered. The condition is a row filter on the
// rows the list has read; the list's statement never changes. Made as a child of the window,
// it lives as long as the window.
class ListFilterBase : public QObject
{
    Q_OBJECT

public:
    // The filter a window made, or null.
    static ListFilterBase *of(const RegisterView &view);

    bool isFiltering() const { return m_filtering; }
    QString condition() const { return m_condition; }

    // The edit action: the dialog on a copy of the criteria; after "&Wybierz" its criteria
    // and condition replace the window's, and the list is filtered exactly when any
    // criterion is on. Any other close changes nothing.
    virtual void editCriteria() = 0;
    // The switch: off when on; on only when there is a condition to filter by.
    void toggle();

protected:
    explicit ListFilterBase(RegisterView *view);
    RegisterView *view() const { return m_view; }
    // Sets the condition and switches filtering; the check mark follows. A condition the
    // list cannot use raises Error and leaves everything as it was.
    void apply(const QString &condition, bool filtering);

private:
    QPointer<RegisterView> m_view;
    QString m_condition;
    bool m_filtering = false;
};

// The filter of a list window whose filter dialog is `Dialog` (TZW_DF, TFV_DF or TPlanUs_DF).
// It applies the default criteria at once; made before the window's list is opened, the list
// reads only the rows they may show (see Dataset::open()).
template<typename Dialog> class ListFilter : public ListFilterBase
{
public:
    using Criteria = typename Dialog::Criteria;
    using Rules = CriteriaRules<Criteria>;

    explicit ListFilter(RegisterView *view)
        : ListFilterBase(view)
    {
        Rules::defaults(m_criteria, QDate::currentDate());
        const QString condition = Rules::condition(m_criteria);
        apply(condition, !condition.trimmed().isEmpty());
    }

    const Criteria &criteria() const { return m_criteria; }

    void editCriteria() override
    {
        Dialog dialog(view()); // centred on the main window, freed on every way out
        dialog.SetCriteria(m_criteria);
        if (dialog.exec() != QDialog::Accepted)
            return;
        apply(dialog.GetCondition(), dialog.IsAnySet());
        m_criteria = dialog.GetCriteria();
    }

private:
    Criteria m_criteria;
};

} // namespace garo
