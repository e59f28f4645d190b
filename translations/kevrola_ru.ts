<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>kevrola</name>
    <message>
        <source>Autostart entry removed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autostart entry written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create the data folder %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kevrola::CommandLine</name>
    <message>
        <source>Bad value for --server: &quot;%1&quot; (expected HOST or HOST:PORT)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watches a game server&apos;s status file and logs who comes and goes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status server as HOST[:PORT] (default %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HOST[:PORT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seconds between two polls (default 60).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder for server.dat and log.txt (default: the program&apos;s folder).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run without windows or tray icon; print the history.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start at log-in with the other options given here (on), or no more (off); then end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>on|off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad value for --interval: &quot;%1&quot; (expected 1 to 86400 seconds)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad value for --data-dir: the folder is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad value for --autostart: &quot;%1&quot; (expected on or off)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kevrola::FindBar</name>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No line contains it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searching… %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kevrola::HistoryLines</name>
    <message>
        <source>Cannot open file %1: it is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; the History tab shows only this session&apos;s lines.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A NUL byte at offset %1 of %2 ends its text; the %3 bytes from there on are not shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read past byte %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is gone; its lines are shown as they were read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 changed on disk while the program ran; it is read again from its start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 changed on disk while the program ran and cannot be read again: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[this line is no longer in %1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [cut at %1 bytes of %2; the file holds the whole line]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kevrola::MemoView</name>
    <message>
        <source> … (%1 more characters; a copy takes the whole line)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kevrola::Monitor</name>
    <message>
        <source>Another request is still running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kevrola::RunKeyAutostart</name>
    <message>
        <source>Cannot write the autostart entry %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kevrola::TForm1</name>
    <message>
        <source>There is no notification area on this desktop for the program&apos;s icon, so the Statistics window stays open in its place. Closing the window ends the program.

The history log, log.txt, is kept in the data folder:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>

The history lines are kept and written to the log as soon as it can take them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>

The History tab shows only the lines of this session; polling goes on.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kevrola::XdgAutostart</name>
    <message>
        <source>Cannot create the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the autostart entry %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot remove the autostart entry %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kevrola::demo::CommandLine</name>
    <message>
        <source>Try &apos;kevrola-demo-server --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serves a game server status file over HTTP/1.0 on 127.0.0.1, at /status/server.dat.
Without --file the games and users are made up and change every period.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP port to listen on, 0 for any free one (default %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serve this file&apos;s current bytes, re-read at every request (404 while missing).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PATH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seed for the made-up roster, 0 to 4294967295 (default: random).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seconds between changes of the made-up roster (default %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad --port &apos;%1&apos;: expected a number from 0 to 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad --file: empty path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad --seed &apos;%1&apos;: expected a number from 0 to 4294967295</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad --period &apos;%1&apos;: expected seconds from %2 to %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot watch signals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot listen on 127.0.0.1:%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
