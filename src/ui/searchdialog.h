#pragma once

#include "data/searchdata.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace garo {

class Dataset;

// The incremental search of a list window: each change of the phrase makes current the first
// row (in the dataset's order, among the rows its filter shows) whose text in the search
// column begins with the phrase, ignoring letter case; without such a row the current row
// stays. The dialog deletes itself when it closes.
class TSzukajDLG : public QDialog
{
    Q_OBJECT

public:
    explicit TSzukajDLG(QWidget *parent = nullptr);

    // The dataset to move in and the column to search (a copy of the window's record).
    void prepareSearch(Dataset *dataset, const TrSearchData &search);
    const TrSearchData &searchData() const { return m_search; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void search(const QString &phrase);

    QPointer<Dataset> m_dataset;
    TrSearchData m_search;
    QLabel *m_label;
    QLineEdit *m_phrase;
    QToolButton *m_clear;
    QPushButton *m_close;
};

// The search action of a window: the dialog, owned by `owner`, on `dataset` and the window's
// search record, shown modally.
void showSearchDialog(QWidget *owner, Dataset *dataset, const TrSearchData &search);

} // namespace garo
