/*
 * Keeps a detail dataset in step with its master's current row. setMaster registers the detail in
 * the master's details list. The master's notifyDetails then calls syncWithMaster on each live
 * detail, which compares the master's key-field value with the last one seen. When the value has
 * changed, or the call is forced, it rebuilds the view and moves to its first row.
 */
#include "dataset_p.h"

// A detail dataset following its master's current row.

namespace garo {

void Dataset::Private::syncWithMaster(bool force)
{
    if (!master)
        return;
    const QVariant key = masterKey();
    // Unforced calls stop on an unchanged key. sameValue treats, for example, int 5 and qlonglong
    // 5 as equal.
    if (!force && sameValue(key, linkKey))
        return;
    linkKey = key;
    if (state == State::Inactive)
        return;
    // A pending edit is posted first. If the post is refused, the detail keeps its rows, although
    // the new key is already recorded.
    if (q->isEditing() && !q->post())
        return;
    // Rows are read again only when the link goes through a parameter. Otherwise only the view is
    // rebuilt.
    if (linkByParam)
        setRows(readRows());
    rebuildView();
    current = view.isEmpty() ? -1 : 0;
    emitReset();
    emitCurrent();
    // Forced, so this dataset's own details follow even if their key looks unchanged.
    notifyDetails(true);
}

void Dataset::setMaster(Dataset *master, const QString &masterField, const QString &detailField)
{
    if (d->master)
        d->master->d->details.removeAll(QPointer<Dataset>(this));
    d->master = master;
    d->masterField = masterField;
    d->detailField = detailField;
    // Cleared so the next unforced sync is not skipped as unchanged.
    d->linkKey = QVariant();
    if (master)
        master->d->details.append(QPointer<Dataset>(this));
    if (isOpen())
        refresh();
}

Dataset *Dataset::master() const
{
    return d->master;
}

} // namespace garo
