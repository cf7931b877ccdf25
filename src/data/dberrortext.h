#pragma once

#include <QString>

namespace garo {

// The client's text of an error as the user is shown it: for a full disk, a character the
// database cannot store, a lost connection and a lock time-out, a Polish sentence that says what
// happened and what to do, with the client's text below it; any other text as it stands.
// throwDbError() gives every DbError its text through it.
QString explainedDbError(const QString &engineText);

} // namespace garo
