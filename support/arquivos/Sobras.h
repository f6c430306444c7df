#pragma once
// What earlier runs of a database left behind: a failed run keeps its backup and
// gbak's report for inspection, and a run killed part-way leaves whatever stage
// it was in (the backup, the test restore's scratch database, a copy or an
// archive still under a temporary name). Nothing else ever removes them.
#include <QDateTime>
#include <QString>
#include <QStringList>

// Removes from each of `pastas` the files of this database's runs that were last
// modified before `inicio`: name-dd-mm-yyyy-hhnn.bkp, .bkp.tst and .log, and the
// temporary names a copy (CopiaArquivo) or a compression (Compacta) gives a
// .bkp or .bkp.zip until it is complete. The archives themselves, other
// databases' files, anything named otherwise, folders and links stay; so does
// whatever was modified at or after `inicio`, which may belong to the run that
// started then. Matches the database name with its case, as the runner writes it.
// An invalid `inicio` removes nothing. Files that cannot be removed are skipped.
// Returns the paths removed.
QStringList ApagaSobras(const QStringList& pastas, const QString& nomeBanco, const QDateTime& inicio);
