/*
 * Connects a list window's two filter actions to the ListFilterBase object made as that window's
 * direct child, and switches the dataset's row filter on or off. The toggle action reads its check
 * mark through isFiltering.
 */
#include "listfilter.h"

#include "data/dataset.h"
#include "data/errors.h"

namespace garo {

// The run actions need a filter to exist, so a window without one raises Error naming the window.
static ListFilterBase &filterOf(const RegisterView &view)
{
    ListFilterBase *filter = ListFilterBase::of(view);
    if (!filter)
        throw Error(QStringLiteral("Okno %1 nie ma filtra danych.").arg(view.objectName()));
    return *filter;
}

QList<ActionDecl> filterActions(const FilterActionNames &names)
{
    return {
        {.name = names.edit,
         .caption = QStringLiteral("&Edytuj filtr"),
         .hint = QStringLiteral("Edytuj filtr danych"),
         .shortcut = QKeySequence(QStringLiteral("Ctrl+E")),
         .run =
             [](RegisterView &view) {
                 filterOf(view).editCriteria();
             }},
        {.name = names.toggle,
         .caption = QStringLiteral("&Filtruj dane"),
         .hint = QStringLiteral("Włącz/wyłącz filtr danych"),
         .shortcut = QKeySequence(QStringLiteral("Ctrl+F")),
         .run = [](RegisterView &view) { filterOf(view).toggle(); },
         .checked =
             [](RegisterView &view) {
                 // The check state looks the filter up without throwing, so a window with no
                 // filter simply shows the action unchecked.
                 const ListFilterBase *filter = ListFilterBase::of(view);
                 return filter && filter->isFiltering();
             }},
    };
}

ListFilterBase *ListFilterBase::of(const RegisterView &view)
{
    // Only direct children are searched, and the first ListFilterBase found is returned, or null.
    return view.findChild<ListFilterBase *>(QString(), Qt::FindDirectChildrenOnly);
}

ListFilterBase::ListFilterBase(RegisterView *view)
    : QObject(view)
    , m_view(view)
{
}

// The condition is kept while filtering is off, so switching back on reuses it. A blank condition
// leaves filtering off.
void ListFilterBase::toggle()
{
    if (m_filtering)
        apply(m_condition, false);
    else if (!m_condition.trimmed().isEmpty())
        apply(m_condition, true);
}

// Without a view or dataset this returns without changing anything.
void ListFilterBase::apply(const QString &condition, bool filtering)
{
    if (!m_view || !m_view->dataset())
        return;
    // setFilter runs before the members are stored, so if it raises Error, the condition and the
    // filtering flag keep their earlier values.
    m_view->dataset()->setFilter(filtering ? condition : QString());
    m_condition = condition;
    m_filtering = filtering;
    // Lets the window refresh its actions, so the toggle's check mark follows m_filtering.
    m_view->updateActions();
}

} // namespace garo
