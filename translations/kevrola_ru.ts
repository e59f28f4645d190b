<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>kevrola</name>
    <message>
        <source>Autostart entry removed: %1</source>
        <translation>Запись автозапуска удалена: %1</translation>
    </message>
    <message>
        <source>Autostart entry written: %1</source>
        <translation>Запись автозапуска создана: %1</translation>
    </message>
    <message>
        <source>Cannot create the data folder %1</source>
        <translation>Не удаётся создать папку данных %1</translation>
    </message>
</context>
<context>
    <name>kevrola::CommandLine</name>
    <message>
        <source>Bad value for --server: &quot;%1&quot; (expected HOST or HOST:PORT)</source>
        <translation>Неверное значение --server: «%1» (нужно ХОСТ или ХОСТ:ПОРТ)</translation>
    </message>
    <message>
        <source>Watches a game server&apos;s status file and logs who comes and goes.</source>
        <translation>Следит за файлом состояния игрового сервера и записывает, кто пришёл и кто ушёл.</translation>
    </message>
    <message>
        <source>Status server as HOST[:PORT] (default %1).</source>
        <translation>Сервер состояния в виде ХОСТ[:ПОРТ] (по умолчанию %1).</translation>
    </message>
    <message>
        <source>HOST[:PORT]</source>
        <translation>ХОСТ[:ПОРТ]</translation>
    </message>
    <message>
        <source>Seconds between two polls (default 60).</source>
        <translation>Секунд между двумя опросами (по умолчанию 60).</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>СЕКУНДЫ</translation>
    </message>
    <message>
        <source>Folder for server.dat and log.txt (default: the program&apos;s folder).</source>
        <translation>Папка для server.dat и log.txt (по умолчанию папка программы).</translation>
    </message>
    <message>
        <source>DIR</source>
        <translation>ПАПКА</translation>
    </message>
    <message>
        <source>Run without windows or tray icon; print the history.</source>
        <translation>Работать без окон и значка в трее; выводить историю.</translation>
    </message>
    <message>
        <source>Start at log-in with the other options given here (on), or no more (off); then end.</source>
        <translation>Запускаться при входе в систему с остальными указанными здесь параметрами (on) или больше не запускаться (off); затем завершиться.</translation>
    </message>
    <message>
        <source>on|off</source>
        <translation>on|off</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>Лишний аргумент: %1</translation>
    </message>
    <message>
        <source>Bad value for --interval: &quot;%1&quot; (expected 1 to 86400 seconds)</source>
        <translation>Неверное значение --interval: «%1» (нужно от 1 до 86400 секунд)</translation>
    </message>
    <message>
        <source>Bad value for --data-dir: the folder is empty</source>
        <translation>Неверное значение --data-dir: имя папки пустое</translation>
    </message>
    <message>
        <source>Bad value for --autostart: &quot;%1&quot; (expected on or off)</source>
        <translation>Неверное значение --autostart: «%1» (нужно on или off)</translation>
    </message>
</context>
<context>
    <name>kevrola::FindBar</name>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>No line contains it</source>
        <translation>Ни одна строка этого не содержит</translation>
    </message>
    <message>
        <source>1 line</source>
        <translation>1 строка</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>строк: %1</translation>
    </message>
    <message>
        <source>Searching… %1</source>
        <translation>Поиск… %1</translation>
    </message>
</context>
<context>
    <name>kevrola::HistoryLines</name>
    <message>
        <source>Cannot open file %1: it is not a regular file</source>
        <translation>Не удаётся открыть файл %1: это не обычный файл</translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>Не удаётся открыть файл %1: %2</translation>
    </message>
    <message>
        <source>; the History tab shows only this session&apos;s lines.</source>
        <translation>; вкладка History показывает только строки этого сеанса.</translation>
    </message>
    <message>
        <source>A NUL byte at offset %1 of %2 ends its text; the %3 bytes from there on are not shown.</source>
        <translation>Нулевой байт на смещении %1 в %2 завершает его текст; следующие за ним байты (%3) не показаны.</translation>
    </message>
    <message>
        <source>%1 could not be read past byte %2: %3</source>
        <translation>%1 не удалось прочитать дальше байта %2: %3</translation>
    </message>
    <message>
        <source>%1 is gone; its lines are shown as they were read.</source>
        <translation>%1 больше нет; его строки показаны такими, какими были прочитаны.</translation>
    </message>
    <message>
        <source>%1 changed on disk while the program ran; it is read again from its start.</source>
        <translation>%1 изменился на диске во время работы программы; он читается заново с начала.</translation>
    </message>
    <message>
        <source>%1 changed on disk while the program ran and cannot be read again: %2</source>
        <translation>%1 изменился на диске во время работы программы, и его не удаётся прочитать заново: %2</translation>
    </message>
    <message>
        <source>[this line is no longer in %1]</source>
        <translation>[этой строки больше нет в %1]</translation>
    </message>
    <message>
        <source> [cut at %1 bytes of %2; the file holds the whole line]</source>
        <translation> [обрезано на %1 байтах из %2; в файле строка целиком]</translation>
    </message>
</context>
<context>
    <name>kevrola::LogIndexer</name>
    <message>
        <source>the file ended at byte %1</source>
        <translation>файл закончился на байте %1</translation>
    </message>
</context>
<context>
    <name>kevrola::MemoView</name>
    <message>
        <source> … (%1 more characters; a copy takes the whole line)</source>
        <translation> … (ещё символов: %1; копируется вся строка)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выделить всё</translation>
    </message>
</context>
<context>
    <name>kevrola::Monitor</name>
    <message>
        <source>Another request is still running</source>
        <translation>Предыдущий запрос ещё выполняется</translation>
    </message>
</context>
<context>
    <name>kevrola::RunKeyAutostart</name>
    <message>
        <source>Cannot write the autostart entry %1</source>
        <translation>Не удаётся записать запись автозапуска %1</translation>
    </message>
</context>
<context>
    <name>kevrola::TForm1</name>
    <message>
        <source>There is no notification area on this desktop for the program&apos;s icon, so the Statistics window stays open in its place. Closing the window ends the program.

The history log, log.txt, is kept in the data folder:
%1</source>
        <translation>На этом рабочем столе нет области уведомлений для значка программы, поэтому вместо него открыто окно Statistics. Закрытие окна завершает программу.

Журнал истории, log.txt, хранится в папке данных:
%1</translation>
    </message>
    <message>
        <source>

The history lines are kept and written to the log as soon as it can take them.</source>
        <translation>

Строки истории сохраняются и будут записаны в журнал, как только это станет возможно.</translation>
    </message>
    <message>
        <source>

The History tab shows only the lines of this session; polling goes on.</source>
        <translation>

Вкладка History показывает только строки этого сеанса; опрос продолжается.</translation>
    </message>
</context>
<context>
    <name>kevrola::XdgAutostart</name>
    <message>
        <source>Cannot create the folder %1</source>
        <translation>Не удаётся создать папку %1</translation>
    </message>
    <message>
        <source>Cannot write the autostart entry %1: %2</source>
        <translation>Не удаётся записать запись автозапуска %1: %2</translation>
    </message>
    <message>
        <source>Cannot remove the autostart entry %1: %2</source>
        <translation>Не удаётся удалить запись автозапуска %1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::demo::CommandLine</name>
    <message>
        <source>Try &apos;kevrola-demo-server --help&apos;.</source>
        <translation>Справка: «kevrola-demo-server --help».</translation>
    </message>
    <message>
        <source>Serves a game server status file over HTTP/1.0 on 127.0.0.1, at /status/server.dat.
Without --file the games and users are made up and change every period.</source>
        <translation>Отдаёт файл состояния игрового сервера по HTTP/1.0 на 127.0.0.1, по адресу /status/server.dat.
Без --file игры и пользователи выдуманы и меняются каждый период.</translation>
    </message>
    <message>
        <source>TCP port to listen on, 0 for any free one (default %1).</source>
        <translation>TCP-порт для приёма соединений, 0 — любой свободный (по умолчанию %1).</translation>
    </message>
    <message>
        <source>Serve this file&apos;s current bytes, re-read at every request (404 while missing).</source>
        <translation>Отдавать текущее содержимое этого файла, перечитывая его при каждом запросе (404, пока его нет).</translation>
    </message>
    <message>
        <source>PATH</source>
        <translation>ПУТЬ</translation>
    </message>
    <message>
        <source>Seed for the made-up roster, 0 to 4294967295 (default: random).</source>
        <translation>Начальное значение для выдуманного состава, от 0 до 4294967295 (по умолчанию случайное).</translation>
    </message>
    <message>
        <source>Seconds between changes of the made-up roster (default %1).</source>
        <translation>Секунд между изменениями выдуманного состава (по умолчанию %1).</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>СЕКУНДЫ</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>лишний аргумент «%1»</translation>
    </message>
    <message>
        <source>bad --port &apos;%1&apos;: expected a number from 0 to 65535</source>
        <translation>неверный --port «%1»: нужно число от 0 до 65535</translation>
    </message>
    <message>
        <source>bad --file: empty path</source>
        <translation>неверный --file: пустой путь</translation>
    </message>
    <message>
        <source>bad --seed &apos;%1&apos;: expected a number from 0 to 4294967295</source>
        <translation>неверный --seed «%1»: нужно число от 0 до 4294967295</translation>
    </message>
    <message>
        <source>bad --period &apos;%1&apos;: expected seconds from %2 to %3</source>
        <translation>неверный --period «%1»: нужно секунд от %2 до %3</translation>
    </message>
    <message>
        <source>cannot watch signals</source>
        <translation>не удаётся следить за сигналами</translation>
    </message>
    <message>
        <source>cannot listen on 127.0.0.1:%1: %2</source>
        <translation>не удаётся принимать соединения на 127.0.0.1:%1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::net::AnswerReader</name>
    <message>
        <source>not an HTTP answer (first line starts %1)</source>
        <translation>это не ответ HTTP (первая строка начинается с %1)</translation>
    </message>
    <message>
        <source>answer header larger than %1 bytes</source>
        <translation>заголовок ответа больше %1 байт</translation>
    </message>
    <message>
        <source>not an HTTP answer (first line %1)</source>
        <translation>это не ответ HTTP (первая строка %1)</translation>
    </message>
    <message>
        <source>invalid Content-Length %1</source>
        <translation>неверный Content-Length %1</translation>
    </message>
    <message>
        <source>conflicting Content-Length values %1 and %2</source>
        <translation>противоречивые значения Content-Length: %1 и %2</translation>
    </message>
    <message>
        <source>unsupported Transfer-Encoding %1</source>
        <translation>неподдерживаемый Transfer-Encoding %1</translation>
    </message>
    <message>
        <source>the connection was closed without an answer</source>
        <translation>соединение закрыто без ответа</translation>
    </message>
    <message>
        <source>the connection was closed before the answer header was complete (%1 bytes received)</source>
        <translation>соединение закрыто до конца заголовка ответа (получено байт: %1)</translation>
    </message>
    <message>
        <source>body cut short: received %1 of %2 bytes announced by Content-Length</source>
        <translation>тело ответа оборвано: получено %1 из %2 байт, объявленных в Content-Length</translation>
    </message>
</context>
</TS>
