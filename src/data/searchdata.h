#pragma once

#include <QString>

namespace garo {

// The grid column a window's search dialog searches: the one last sorted by a title click,
// or the first column after the window opened.
struct TrSearchData
{
    QString columnCaption; // the column's title as the user sees it
    QString columnField; // the dataset field behind it
};

inline void setSearchColumn(const QString &caption, const QString &field, TrSearchData &search)
{
    search.columnCaption = caption;
    search.columnField = field;
}

} // namespace garo
