#pragma once

// The files a monitor keeps in its data folder, in one place so that a new one
// cannot take a name another already has. Their paths are made, and the files
// opened, by the held data folder (monitor/DataFolder.h) alone.
namespace kevrola {

// Where every status server keeps its status file: the monitor asks for it
// there and the demo server serves it there.
inline constexpr const char* StatusPath = "/status/server.dat";

// The status file as last downloaded.
inline constexpr const char* StatusFileName = "server.dat";
// The history, one line per game or user that came or went; never rewritten.
inline constexpr const char* HistoryFileName = "log.txt";
// The users to be told of, one name per line.
inline constexpr const char* WatchFileName = "watch.txt";
// The settings, in QSettings' ini format.
inline constexpr const char* SettingsFileName = "kevrola.ini";
// One line per completed poll: its time in UTC and the two counts; only appended.
inline constexpr const char* ActivityFileName = "activity.csv";
// When each watched user was last seen online, for later runs and --seen.
inline constexpr const char* LastSeenFileName = "lastseen.txt";
// Watched users' arrivals and departures, one line each, in UTC; only appended.
inline constexpr const char* SessionsFileName = "sessions.csv";
// Held while a monitor runs on the folder.
inline constexpr const char* LockFileName = "kevrola.lock";

} // namespace kevrola
