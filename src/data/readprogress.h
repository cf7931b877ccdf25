#pragma once

#include <QtGlobal>

namespace garo {

// What the user interface does while a dataset reads many rows: the data layer tells it how
// far a read has come, and it shows that the program is working (a busy cursor, a text, the
// windows painted). Nothing is installed in the data layer's own tests.
class ReadProgress
{
public:
    virtual ~ReadProgress() = default;
    // A read has run for `elapsedMs` and fetched `rows` rows; called every few hundred rows.
    virtual void reading(qsizetype rows, qint64 elapsedMs) = 0;
    // The read last told of has ended, also when an error ended it.
    virtual void finished() = 0;

    // Installs `progress` (null: none) and returns the one installed before.
    static ReadProgress *install(ReadProgress *progress);
    static ReadProgress *installed();
};

} // namespace garo
