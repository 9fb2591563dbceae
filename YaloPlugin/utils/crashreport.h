#pragma once

#include <QString>

class SqLite;

// What the front end does about a crash at its next start. The crash handler
// itself only writes "crash.dmp" and a marker; a second marker exists while
// the text-to-speech engine is being created, so a crash there switches
// speech off for the following starts.
namespace CrashReport {

// File names in the program folder.
QString dumpFile();           // "crash.dmp"
QString markerFile();         // left by the crash handler
QString ttsMarkerFile();      // present while the speech engine is made

// Installs the crash handler for the program folder. Call first.
bool install(const QString &programFolder);

// A process the front end started (the service, the keyboard-input
// program) is ended by a crash of the front end, until it is forgotten.
void watchChild(qint64 pid);
void forgetChild(qint64 pid);

// Marks and unmarks the creation of the speech engine.
void beginTtsCreation();
void endTtsCreation();

// Reads and clears the markers of a previous crash. Returns the message to
// show the clerk, or an empty text when the last run did not crash. After a
// crash while the speech engine was made, writes `tts_status` "0" and
// `weight_set` key `speech` "0" to `store`.
QString takePreviousCrash(SqLite *store);

}
