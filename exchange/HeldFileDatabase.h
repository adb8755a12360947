#pragma once

// SQLite on a file the program already holds open, never on a name. SQLite's own file
// layer opens its database by path and makes, looks for and removes its rollback journal
// beside it by path: in a folder a colleague may rename and replace by a link, each of
// those calls can reach another folder than the one this program walked and made its file
// in. The database opened here is a duplicate of the held descriptor itself; nothing else
// is opened, looked for or removed by any name: no journal and no temporary file exists
// for it (the connection keeps no journal, temp_store=MEMORY), an open of any other file
// fails, a look for one finds nothing and a removal removes nothing. Time, randomness and
// sleeping come from the system's own SQLite layer.
//
// For a new file written under a temporary name and renamed in whole once complete: a
// crash leaves a torn temporary, never a torn database under the real name.

#include <QByteArray>

struct sqlite3;

// Opens *db on a duplicate of fd (read and write; fd stays the caller's). name is how
// SQLite's messages name the file; it is never opened. Then sets the pragmas that keep
// every other file away: journal_mode=OFF, temp_store=MEMORY. An SQLite result code; on
// failure *db may still need sqlite3_close_v2 for its message.
int OpenHeldFileDatabase(int fd, const QByteArray& name, sqlite3** db);
