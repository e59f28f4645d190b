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
    <message>
        <source>There is no profile %1 (kevrola --profiles lists them)</source>
        <translation>Профиля %1 нет (kevrola --profiles перечисляет профили)</translation>
    </message>
</context>
<context>
    <name>kevrola::ActivityChart</name>
    <message>
        <source>%1: no polls</source>
        <translation>%1: опросов нет</translation>
    </message>
    <message>
        <source>%1: %2 on average</source>
        <translation>%1: в среднем %2</translation>
    </message>
    <message>
        <source>%1
users: %2, games: %3</source>
        <translation>%1
пользователей: %2, игр: %3</translation>
    </message>
</context>
<context>
    <name>kevrola::ActivityFile</name>
    <message>
        <source>Cannot open file %1 for appending: %2</source>
        <translation>Не удаётся открыть файл %1 для дописывания: %2</translation>
    </message>
    <message>
        <source>Cannot write to file %1: %2</source>
        <translation>Не удаётся записать в файл %1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::ActivityPanel</name>
    <message>
        <source>Last 24 hours</source>
        <translation>Последние 24 часа</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>Последние 7 дней</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>Последние 30 дней</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Всё время</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>График</translation>
    </message>
    <message>
        <source>Best time</source>
        <translation>Лучшее время</translation>
    </message>
    <message>
        <source>Reading activity.csv…</source>
        <translation>Чтение activity.csv…</translation>
    </message>
    <message>
        <source>%1 polls recorded</source>
        <translation>записано опросов: %1</translation>
    </message>
    <message>
        <source>; damaged lines skipped: %1</source>
        <translation>; пропущено повреждённых строк: %1</translation>
    </message>
</context>
<context>
    <name>kevrola::ActivityReader</name>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>Не удаётся открыть файл %1: %2</translation>
    </message>
    <message>
        <source>Cannot read file %1: %2</source>
        <translation>Не удаётся прочитать файл %1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::ActivitySeries</name>
    <message>
        <source>%1 %2–%3</source>
        <translation>%1 %2–%3</translation>
    </message>
    <message>
        <source>no polls in this range</source>
        <translation>за этот период опросов нет</translation>
    </message>
    <message>
        <source>busiest: %1, %2 on average</source>
        <translation>больше всего: %1, в среднем %2</translation>
    </message>
    <message>
        <source>most ever: 1 user, %1</source>
        <translation>рекорд: 1 чел., %1</translation>
    </message>
    <message>
        <source>most ever: %1 users, %2</source>
        <translation>рекорд: %1 чел., %2</translation>
    </message>
</context>
<context>
    <name>kevrola::ActivityWindow</name>
    <message>
        <source>Activity</source>
        <translation>Активность</translation>
    </message>
</context>
<context>
    <name>kevrola::CommandLine</name>
    <message>
        <source>HOST[:PORT]</source>
        <translation>ХОСТ[:ПОРТ]</translation>
    </message>
    <message>
        <source>Seconds between two polls (default %1).</source>
        <translation>Секунд между двумя опросами (по умолчанию %1).</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>СЕКУНДЫ</translation>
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
        <source>Bad value for --data-dir: the folder is empty</source>
        <translation>Неверное значение --data-dir: имя папки пустое</translation>
    </message>
    <message>
        <source>Bad value for --autostart: &quot;%1&quot; (expected on or off)</source>
        <translation>Неверное значение --autostart: «%1» (нужно on или off)</translation>
    </message>
    <message>
        <source>Status server: %1 (default %2).</source>
        <translation>Сервер состояния: %1 (по умолчанию %2).</translation>
    </message>
    <message>
        <source>Largest status file to download, in MiB (default %1).</source>
        <translation>Наибольший загружаемый файл состояния, в МиБ (по умолчанию %1).</translation>
    </message>
    <message>
        <source>MIB</source>
        <translation>МИБ</translation>
    </message>
    <message>
        <source>%1; expected %2</source>
        <translation>%1; нужно %2</translation>
    </message>
    <message>
        <source>expected 1 to %1 seconds</source>
        <translation>нужно от 1 до %1 секунд</translation>
    </message>
    <message>
        <source>expected watched, games, all or none</source>
        <translation>нужно watched, games, all или none</translation>
    </message>
    <message>
        <source>expected true or false</source>
        <translation>нужно true или false</translation>
    </message>
    <message>
        <source>expected 1 to %1 MiB</source>
        <translation>нужно от 1 до %1 МиБ</translation>
    </message>
    <message>
        <source>Folder for server.dat, log.txt, %1 and %2 (default: the program&apos;s folder, or the per-user data folder for an installed copy or where that cannot be written).</source>
        <translation>Папка для server.dat, log.txt, %1 и %2 (по умолчанию папка программы, а для установленной копии или если туда нельзя писать — папка данных пользователя).</translation>
    </message>
    <message>
        <source>What the message after a poll tells of: watched (watched users coming and going, the default), games (new games as well), all, or none.</source>
        <translation>О чём говорит сообщение после опроса: watched (приход и уход наблюдаемых пользователей, по умолчанию), games (также новые игры), all или none.</translation>
    </message>
    <message>
        <source>MODE</source>
        <translation>РЕЖИМ</translation>
    </message>
    <message>
        <source>Run PROGRAM with each message as its one argument, without a shell; it is stopped after %1 seconds. Also in console mode. An empty value runs nothing.</source>
        <translation>Запускать ПРОГРАММУ с каждым сообщением как единственным аргументом, без оболочки; через %1 секунд она останавливается. Также в консольном режиме. Пустое значение ничего не запускает.</translation>
    </message>
    <message>
        <source>PROGRAM</source>
        <translation>ПРОГРАММА</translation>
    </message>
    <message>
        <source>When the server cannot be reached, stay and check again after %1 s, then twice as long each time up to the interval, instead of ending.</source>
        <translation>Если сервер недоступен, не завершаться, а проверить снова через %1 с, затем каждый раз вдвое дольше, до интервала опроса.</translation>
    </message>
    <message>
        <source>End when the server cannot be reached (the default), whatever the settings say.</source>
        <translation>Завершаться, если сервер недоступен (по умолчанию), что бы ни говорили настройки.</translation>
    </message>
    <message>
        <source>--%1 and --%2 exclude each other</source>
        <translation>--%1 и --%2 исключают друг друга</translation>
    </message>
    <message>
        <source>%1: bad value for %2: &quot;%3&quot; (%4)</source>
        <translation>%1: неверное значение %2: «%3» (%4)</translation>
    </message>
    <message>
        <source>Bad value for --%1: &quot;%2&quot; (%3)</source>
        <translation>Неверное значение --%1: «%2» (%3)</translation>
    </message>
    <message>
        <source>Print for each user name given after the options since when that user is online, or when a watched user was last seen, asking the monitor that runs on the data folder, else reading %1; then end.</source>
        <translation>Вывести для каждого имени пользователя, указанного после параметров, с какого времени он в сети или когда наблюдаемый пользователь был замечен в последний раз: спросить монитор, работающий с папкой данных, а если его нет — прочитать %1; затем завершиться.</translation>
    </message>
    <message>
        <source>--seen needs at least one user name</source>
        <translation>для --seen нужно хотя бы одно имя пользователя</translation>
    </message>
    <message>
        <source>expected HH:MM-HH:MM, two different times of the day</source>
        <translation>нужно ЧЧ:ММ-ЧЧ:ММ, два разных времени суток</translation>
    </message>
    <message>
        <source>expected 0 to %1 polls</source>
        <translation>нужно от 0 до %1 опросов</translation>
    </message>
    <message>
        <source>expected auto, color, light or dark</source>
        <translation>нужно auto, color, light или dark</translation>
    </message>
    <message>
        <source>expected none, users, games or watched</source>
        <translation>нужно none, users, games или watched</translation>
    </message>
    <message>
        <source>No message and no notify command from FROM up to TO, local time, e.g. 23:00-07:00; polls and log.txt go on. Nothing held back is told later.</source>
        <translation>Ни сообщений, ни команды уведомления с ОТ до ДО по местному времени, например 23:00-07:00; опросы и log.txt идут дальше. Задержанное потом не сообщается.</translation>
    </message>
    <message>
        <source>FROM-TO</source>
        <translation>ОТ-ДО</translation>
    </message>
    <message>
        <source>A watched user who leaves and is back within POLLS polls makes no message; one who stays away is told of POLLS polls late (default %1, 0 at once). log.txt has every change.</source>
        <translation>Об отслеживаемом пользователе, который ушёл и вернулся в пределах ОПРОСЫ опросов, сообщения нет; об ушедшем насовсем сообщается на ОПРОСЫ опросов позже (по умолчанию %1, 0 — сразу). В log.txt есть каждое изменение.</translation>
    </message>
    <message>
        <source>POLLS</source>
        <translation>ОПРОСЫ</translation>
    </message>
    <message>
        <source>The tray icon&apos;s colours: color (black, the default), dark (for light panels), light (for dark panels), or auto (by the desktop&apos;s colours). News is red in each.</source>
        <translation>Цвета значка в трее: color (чёрный, по умолчанию), dark (для светлых панелей), light (для тёмных панелей) или auto (по цветам рабочего стола). Новости в каждом красные.</translation>
    </message>
    <message>
        <source>STYLE</source>
        <translation>СТИЛЬ</translation>
    </message>
    <message>
        <source>The number drawn on the tray icon: none (the default), users, games or watched (watched users online).</source>
        <translation>Число на значке в трее: none (по умолчанию), users, games или watched (наблюдаемые пользователи в сети).</translation>
    </message>
    <message>
        <source>COUNT</source>
        <translation>ЧИСЛО</translation>
    </message>
    <message>
        <source>%1; expected http://[USER:PASSWORD@]HOST[:PORT], none, or nothing for the environment&apos;s and the system&apos;s</source>
        <translation>%1; ожидается http://[ПОЛЬЗОВАТЕЛЬ:ПАРОЛЬ@]ХОСТ[:ПОРТ], none или пусто — прокси окружения и системы</translation>
    </message>
    <message>
        <source>Trust the certificates in this PEM file as well as the system&apos;s, for an https:// server with an authority of its own or a self-signed certificate. Certificates are always verified.</source>
        <translation>Доверять, кроме системных, сертификатам из этого файла PEM — для сервера https:// со своим удостоверяющим центром или с самоподписанным сертификатом. Сертификаты проверяются всегда.</translation>
    </message>
    <message>
        <source>PEM</source>
        <translation>PEM</translation>
    </message>
    <message>
        <source>Reach the server through this HTTP proxy, http://[USER:PASSWORD@]HOST[:PORT] (port %1 by default), instead of the one http_proxy, https_proxy, no_proxy or the system name.</source>
        <translation>Обращаться к серверу через этот HTTP-прокси, http://[ПОЛЬЗОВАТЕЛЬ:ПАРОЛЬ@]ХОСТ[:ПОРТ] (по умолчанию порт %1), а не через тот, что называют http_proxy, https_proxy, no_proxy или система.</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Reach the server directly, whatever the environment, the system or the settings say.</source>
        <translation>Обращаться к серверу напрямую, что бы ни говорили окружение, система или настройки.</translation>
    </message>
    <message>
        <source>expected 0 to %1 MiB</source>
        <translation>нужно от 0 до %1 МиБ</translation>
    </message>
    <message>
        <source>Watches a game server&apos;s status file and logs who comes and goes.

Settings: %1 in the data folder holds %3, one key=value line each, named
like the options (proxy=none for --no-proxy). An option given on the command
line overrides the file for that run; --save-settings writes the run&apos;s options
into it. A bad value in the file ends the program with exit code 2.

Watch list: %2 in the data folder, one user name per line in UTF-8,
spelt exactly as the server spells it. It is read again after every poll; the
Users tab&apos;s context menu adds and removes names.</source>
        <translation>Следит за файлом состояния игрового сервера и записывает, кто пришёл и кто ушёл.

Настройки: %1 в папке данных хранит %3, по строке key=value на каждый, с
именами, как у параметров (proxy=none вместо --no-proxy). Параметр из командной
строки заменяет файл на этот запуск; --save-settings записывает в него параметры
запуска. Неверное значение в файле завершает программу с кодом 2.

Список наблюдения: %2 в папке данных, по одному имени пользователя
на строку в UTF-8, в точности как его пишет сервер. Он читается заново после
каждого опроса; контекстное меню вкладки Users добавляет и удаляет имена.</translation>
    </message>
    <message>
        <source>Write this run&apos;s %1 into %2, then run.</source>
        <translation>Записать %1 этого запуска в %2, затем работать.</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 и %2</translation>
    </message>
    <message>
        <source>Stop appending to log.txt, and say so, while its disk would keep less than MIB free (default %1, 0: no floor); the lines wait in memory until there is room.</source>
        <translation>Не дописывать log.txt, сообщив об этом, пока на его диске осталось бы меньше MIB свободных МиБ (по умолчанию %1, 0: без порога); строки ждут в памяти, пока не найдётся место.</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>ИМЯ</translation>
    </message>
    <message>
        <source>Watch the server of the profile NAME, with its own data folder (profiles/NAME in the per-user data folder), settings and history; NAME is 1 to %1 letters, digits, - or _.</source>
        <translation>Следить за сервером профиля ИМЯ, со своей папкой данных (profiles/ИМЯ в папке данных пользователя), своими настройками и историей; ИМЯ — от 1 до %1 латинских букв, цифр, - или _.</translation>
    </message>
    <message>
        <source>List the profiles: each one&apos;s server, whether it runs, and the users and games of its last poll; then end.</source>
        <translation>Перечислить профили: сервер каждого, запущен ли он, пользователи и игры его последнего опроса; затем завершиться.</translation>
    </message>
    <message>
        <source>Bad value for --profile: &quot;%1&quot; (%2)</source>
        <translation>Неверное значение --profile: «%1» (%2)</translation>
    </message>
    <message>
        <source>--profile and --data-dir both name the data folder: use one of them</source>
        <translation>--profile и --data-dir оба задают папку данных: укажите что-то одно</translation>
    </message>
    <message>
        <source>Print the sessions of this watched user over the last days (--days) from %1 and their total, asking the monitor that runs on the data folder whether the last one goes on; then end.</source>
        <translation>Вывести сеансы этого отслеживаемого пользователя за последние дни (--days) из %1 и их сумму, спросив у монитора, работающего с папкой данных, продолжается ли последний; затем завершиться.</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>The days --sessions looks back over, 1 to %1 (default 7).</source>
        <translation>За сколько последних дней выводит --sessions, от 1 до %1 (по умолчанию 7).</translation>
    </message>
    <message>
        <source>--seen and --sessions exclude each other</source>
        <translation>--seen и --sessions исключают друг друга</translation>
    </message>
    <message>
        <source>Bad value for --sessions: the name is empty</source>
        <translation>Неверное значение --sessions: имя пустое</translation>
    </message>
    <message>
        <source>--days goes with --sessions</source>
        <translation>--days задаётся вместе с --sessions</translation>
    </message>
    <message>
        <source>Bad value for --days: &quot;%1&quot; (expected 1 to %2)</source>
        <translation>Неверное значение --days: «%1» (ожидается от 1 до %2)</translation>
    </message>
</context>
<context>
    <name>kevrola::ConsoleFrontEnd</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::DataFolder</name>
    <message>
        <source>Cannot open the data folder %1: %2</source>
        <translation>Не удаётся открыть папку данных %1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::DataFolderText</name>
    <message>
        <source>Refusing %1: it belongs to another user, %2 (mode %3). The monitor takes its settings, its watch list and its folder only from you or root. Use a data folder of your own (--data-dir).</source>
        <translation>Отказ от %1: он принадлежит другому пользователю, %2 (права %3). Монитор берёт настройки, список наблюдения и папку только от вас или от root. Возьмите свою папку данных (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: every user can write it (owner %2, mode %3). Another user could change what the monitor runs and logs. Take the permission away (chmod o-w), or use a data folder of your own (--data-dir).</source>
        <translation>Отказ от %1: в него может писать любой пользователь (владелец %2, права %3). Другой пользователь мог бы изменить то, что монитор запускает и записывает. Отнимите это право (chmod o-w) или возьмите свою папку данных (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: the group %4 can write it (owner %2, mode %3). Another user could change what the monitor runs and logs. Take the permission away (chmod g-w), or use a data folder of your own (--data-dir).</source>
        <translation>Отказ от %1: в него может писать группа %4 (владелец %2, права %3). Другой пользователь мог бы изменить то, что монитор запускает и записывает. Отнимите это право (chmod g-w) или возьмите свою папку данных (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: it belongs to another user, %2. The monitor takes its settings, its watch list and its folder only from you, SYSTEM or Administrators. Use a data folder of your own (--data-dir).</source>
        <translation>Отказ от %1: он принадлежит другому пользователю, %2. Монитор берёт настройки, список наблюдения и папку только от вас, SYSTEM или Administrators. Возьмите свою папку данных (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: %3 may change it (owner %2). Another user could change what the monitor runs and logs. Take that permission away (Properties, Security), or use a data folder of your own (--data-dir).</source>
        <translation>Отказ от %1: его может изменять %3 (владелец %2). Другой пользователь мог бы изменить то, что монитор запускает и записывает. Отнимите это право (Свойства, Безопасность) или возьмите свою папку данных (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: the folder %2 on the way to it belongs to another user, %3, who could put a folder of their own in its place. Every folder on the way must be yours, SYSTEM&apos;s or Administrators&apos;. Use a data folder elsewhere (--data-dir).</source>
        <translation>Отказ от %1: папка %2 на пути к ней принадлежит другому пользователю, %3, который мог бы поставить на её место свою папку. Каждая папка на пути должна принадлежать вам, SYSTEM или Administrators. Возьмите папку данных в другом месте (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: %4 may remove or rename what the folder %2 on the way to it holds, or change who may (owner %3), and so put a folder of their own in its place. Take that permission away (Properties, Security), or use a data folder elsewhere (--data-dir).</source>
        <translation>Отказ от %1: %4 может удалять и переименовывать то, что лежит в папке %2 на пути к ней, или менять права на неё (владелец %3), а значит поставить на её место свою папку. Отнимите это право (Свойства, Безопасность) или возьмите папку данных в другом месте (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: the folder %2 on the way to it belongs to another user, %3 (mode %4), who could put a folder of their own in its place. Every folder on the way must be yours or root&apos;s. Use a data folder elsewhere (--data-dir).</source>
        <translation>Отказ от %1: папка %2 на пути к ней принадлежит другому пользователю, %3 (права %4), который мог бы поставить на её место свою папку. Каждая папка на пути должна принадлежать вам или root. Возьмите папку данных в другом месте (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: the group %5 can write the folder %2 on the way to it (owner %3, mode %4), and another user could put a folder of their own in its place. Take the permission away (chmod g-w), or use a data folder elsewhere (--data-dir).</source>
        <translation>Отказ от %1: в папку %2 на пути к ней может писать группа %5 (владелец %3, права %4), и другой пользователь мог бы поставить на её место свою папку. Отнимите это право (chmod g-w) или возьмите папку данных в другом месте (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: every user can write the folder %2 on the way to it (owner %3, mode %4), and another user could put a folder of their own in its place. Take the permission away (chmod o-w), make it sticky as /tmp is (chmod +t), or use a data folder elsewhere (--data-dir).</source>
        <translation>Отказ от %1: в папку %2 на пути к ней может писать любой пользователь (владелец %3, права %4), и другой пользователь мог бы поставить на её место свою папку. Отнимите это право (chmod o-w), поставьте на неё бит sticky, как у /tmp (chmod +t), или возьмите папку данных в другом месте (--data-dir).</translation>
    </message>
    <message>
        <source>Refusing %1: in the folder %2 on the way to it, which every user can write (owner %3, mode %4), what leads on belongs to another user, %5, who could put something else in its place. Use a data folder of your own and a path through folders of your own (--data-dir).</source>
        <translation>Отказ от %1: в папке %2 на пути к ней, в которую может писать любой пользователь (владелец %3, права %4), то, что ведёт дальше, принадлежит другому пользователю, %5, который мог бы поставить на его место что-то другое. Возьмите свою папку данных и путь через свои папки (--data-dir).</translation>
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
    <name>kevrola::FolderLock</name>
    <message>
        <source>The data folder %1 is in use by another monitor whose lock file %2 does not say which process it is. One monitor per data folder: end that one, or use another data folder. If none runs, start again in a few seconds.</source>
        <translation>Папкой данных %1 пользуется другой монитор, но его файл блокировки %2 не говорит, какой это процесс. На одну папку данных — один монитор: завершите тот или возьмите другую папку данных. Если другого монитора нет, запустите снова через несколько секунд.</translation>
    </message>
    <message>
        <source>The data folder %1 is in use by another monitor, process %2. One monitor per data folder: end that one, or use another data folder.</source>
        <translation>Папкой данных %1 пользуется другой монитор, процесс %2. На одну папку данных — один монитор: завершите тот или возьмите другую папку данных.</translation>
    </message>
    <message>
        <source>The data folder %1 is in use by another monitor, process %2 on %3. One monitor per data folder: end that one, or use another data folder. If no monitor runs on %3 any more, remove %4.</source>
        <translation>Папкой данных %1 пользуется другой монитор, процесс %2 на %3. На одну папку данных — один монитор: завершите тот или возьмите другую папку данных. Если на %3 монитор больше не работает, удалите %4.</translation>
    </message>
    <message>
        <source>Cannot lock the data folder %1: the lock file %2 cannot be created (%3)</source>
        <translation>Не удаётся заблокировать папку данных %1: не удаётся создать файл блокировки %2 (%3)</translation>
    </message>
</context>
<context>
    <name>kevrola::HistoryLines</name>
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
    <name>kevrola::HistoryWarnings</name>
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
    <name>kevrola::LogIndexer</name>
    <message>
        <source>the file ended at byte %1</source>
        <translation>файл закончился на байте %1</translation>
    </message>
</context>
<context>
    <name>kevrola::MemoLayouts</name>
    <message>
        <source> … (%1 more characters; a copy takes the whole line)</source>
        <translation> … (ещё символов: %1; копируется вся строка)</translation>
    </message>
</context>
<context>
    <name>kevrola::MemoView</name>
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
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>Не удаётся создать файл %1: %2</translation>
    </message>
    <message>
        <source>Cannot open file %1 for appending: %2</source>
        <translation>Не удаётся открыть файл %1 для дописывания: %2</translation>
    </message>
    <message>
        <source>Cannot write to file %1: %2</source>
        <translation>Не удаётся записать в файл %1: %2</translation>
    </message>
    <message>
        <source>Not writing to file %1: its disk has %2 free, and the log keeps %3 free (the setting log-min-free)</source>
        <translation>Файл %1 не дописывается: на его диске свободно %2, а журнал оставляет свободными %3 (настройка log-min-free)</translation>
    </message>
    <message numerus="yes">
        <source>%n history line(s) could not be written to %1 and were dropped: the queue of unwritten lines is full</source>
        <translation>
            <numerusform>%n строку истории не удалось записать в %1, и она отброшена: очередь незаписанных строк полна</numerusform>
            <numerusform>%n строки истории не удалось записать в %1, и они отброшены: очередь незаписанных строк полна</numerusform>
            <numerusform>%n строк истории не удалось записать в %1, и они отброшены: очередь незаписанных строк полна</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kevrola::NewsText</name>
    <message>
        <source>%1 more</source>
        <translation>ещё %1</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 и %2</translation>
    </message>
    <message>
        <source>%1 is online</source>
        <translation>в сети: %1</translation>
    </message>
    <message>
        <source>%1 are online</source>
        <translation>в сети: %1</translation>
    </message>
    <message>
        <source>%1 came online</source>
        <translation>пришли в сеть: %1</translation>
    </message>
    <message>
        <source>%1 went offline</source>
        <translation>ушли из сети: %1</translation>
    </message>
    <message>
        <source>new games: %1</source>
        <translation>новые игры: %1</translation>
    </message>
    <message>
        <source>games closed: %1</source>
        <translation>закрытые игры: %1</translation>
    </message>
    <message>
        <source>; </source>
        <translation>; </translation>
    </message>
    <message>
        <source>Server not reachable since %1</source>
        <translation>Сервер недоступен с %1</translation>
    </message>
    <message>
        <source>Server reachable again</source>
        <translation>Сервер снова доступен</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 мин</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 ч %2 мин</translation>
    </message>
    <message>
        <source>at least %1</source>
        <translation>не меньше %1</translation>
    </message>
    <message>
        <source>%1 left after %2</source>
        <translation>%1 ушёл(а) через %2</translation>
    </message>
</context>
<context>
    <name>kevrola::NoTrayWords</name>
    <message>
        <source>There is no notification area on this desktop for the program&apos;s icon, so the Statistics window stays open in its place. Closing the window ends the program.

The history log, log.txt, is kept in the data folder:
%1</source>
        <translation>На этом рабочем столе нет области уведомлений для значка программы, поэтому вместо него открыто окно Statistics. Закрытие окна завершает программу.

Журнал истории, log.txt, хранится в папке данных:
%1</translation>
    </message>
</context>
<context>
    <name>kevrola::NotifyCommand</name>
    <message>
        <source>%1 is still busy with earlier summaries; &quot;%2&quot; was not passed to it</source>
        <translation>%1 ещё занята прежними сообщениями; «%2» ей не передано</translation>
    </message>
    <message>
        <source>%1 did not end within %2 s and was stopped</source>
        <translation>%1 не завершилась за %2 с и была остановлена</translation>
    </message>
    <message>
        <source>%1 ended abnormally</source>
        <translation>%1 завершилась аварийно</translation>
    </message>
    <message>
        <source>%1 ended with exit code %2</source>
        <translation>%1 завершилась с кодом %2</translation>
    </message>
    <message>
        <source>Cannot run %1: %2</source>
        <translation>Не удаётся запустить %1: %2</translation>
    </message>
    <message>
        <source>Cannot run %1: the message cannot be passed to a batch file safely</source>
        <translation>Не удаётся запустить %1: сообщение нельзя безопасно передать пакетному файлу</translation>
    </message>
</context>
<context>
    <name>kevrola::OnlineTips</name>
    <message>
        <source>online at least %1, since %2</source>
        <translation>в сети не меньше %1, с %2</translation>
    </message>
    <message>
        <source>online since %1 (%2)</source>
        <translation>в сети с %1 (%2)</translation>
    </message>
</context>
<context>
    <name>kevrola::Presence</name>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Не удаётся записать файл %1: %2</translation>
    </message>
    <message>
        <source>Not reading %1: it is larger than %2 bytes</source>
        <translation>%1 не читается: он больше %2 байт</translation>
    </message>
    <message>
        <source>Cannot read file %1: %2</source>
        <translation>Не удаётся прочитать файл %1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::ProfileListText</name>
    <message>
        <source>There are no profiles yet. One is set up with: kevrola --profile NAME --server HOST --save-settings</source>
        <translation>Профилей пока нет. Профиль создаётся так: kevrola --profile ИМЯ --server ХОСТ --save-settings</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>не запущен</translation>
    </message>
    <message>
        <source>(unreadable %1)</source>
        <translation>(%1 не читается)</translation>
    </message>
    <message>
        <source>no poll yet</source>
        <translation>опросов ещё не было</translation>
    </message>
    <message>
        <source>running (pid %1)</source>
        <translation>запущен (pid %1)</translation>
    </message>
</context>
<context>
    <name>kevrola::ProfileText</name>
    <message>
        <source>expected 1 to %1 of the letters A to Z and a to z, the digits, - and _</source>
        <translation>ожидалось от 1 до %1 знаков: латинские буквы от A до Z и от a до z, цифры, - и _</translation>
    </message>
    <message>
        <source>%1 is the name of a device on Windows; expected another name</source>
        <translation>%1 — имя устройства в Windows; нужно другое имя</translation>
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
    <name>kevrola::SecondLaunch</name>
    <message>
        <source>The data folder %1 is in use by a console monitor%2, which has no window to open. One monitor per data folder: end that one, or use another data folder.</source>
        <translation>Папкой данных %1 пользуется консольный монитор%2, у которого нет окна, чтобы его открыть. На одну папку данных — один монитор: завершите тот или возьмите другую папку данных.</translation>
    </message>
    <message>
        <source>

It did not open its window when asked: %1.</source>
        <translation>

На просьбу открыть своё окно он не ответил: %1.</translation>
    </message>
    <message>
        <source>, process %1</source>
        <translation>, процесс %1</translation>
    </message>
    <message>
        <source>, process %1 (%2)</source>
        <translation>, процесс %1 (%2)</translation>
    </message>
</context>
<context>
    <name>kevrola::SeenAnswers</name>
    <message>
        <source>%1: not seen</source>
        <translation>%1: не замечен(а)</translation>
    </message>
    <message>
        <source>%1: online at least %2, since %3</source>
        <translation>%1: в сети не меньше %2, с %3</translation>
    </message>
    <message>
        <source>%1: online since %2 (%3)</source>
        <translation>%1: в сети с %2 (%3)</translation>
    </message>
    <message>
        <source>%1: last seen %2 (online %3)</source>
        <translation>%1: последний раз замечен(а) %2 (в сети %3)</translation>
    </message>
</context>
<context>
    <name>kevrola::ServersMenu</name>
    <message>
        <source>Servers</source>
        <translation>Серверы</translation>
    </message>
    <message>
        <source>The profile %1 is watched by a console monitor, which has no window to open.</source>
        <translation>За профилем %1 следит консольный монитор, у которого нет окна.</translation>
    </message>
    <message>
        <source>The profile %1 did not open its window when asked: %2.</source>
        <translation>Профиль %1 не открыл своё окно по запросу: %2.</translation>
    </message>
    <message>
        <source>Cannot start %1 for the profile %2</source>
        <translation>Не удалось запустить %1 для профиля %2</translation>
    </message>
</context>
<context>
    <name>kevrola::SessionsChart</name>
    <message>
        <source>%1 h</source>
        <translation>%1 ч</translation>
    </message>
    <message>
        <source>%1 %2: %3</source>
        <translation>%1 %2: %3</translation>
    </message>
</context>
<context>
    <name>kevrola::SessionsFile</name>
    <message>
        <source>Not writing to file %1: its disk has %2 free, and the data folder keeps %3 free (the setting log-min-free)</source>
        <translation>Запись в файл %1 не выполняется: на его диске свободно %2, а папка данных оставляет свободными %3 (параметр log-min-free)</translation>
    </message>
    <message>
        <source>Cannot open file %1 for appending: %2</source>
        <translation>Не удаётся открыть файл %1 для дописывания: %2</translation>
    </message>
    <message>
        <source>Cannot write to file %1: %2</source>
        <translation>Не удаётся записать в файл %1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::SessionsModel</name>
    <message>
        <source>Came</source>
        <translation>Пришёл</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Ушёл</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
</context>
<context>
    <name>kevrola::SessionsReader</name>
    <message>
        <source>Cannot read file %1: %2</source>
        <translation>Не удаётся прочитать файл %1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::SessionsText</name>
    <message>
        <source>online now</source>
        <translation>сейчас в сети</translation>
    </message>
    <message>
        <source>end not known</source>
        <translation>конец неизвестен</translation>
    </message>
    <message>
        <source>end not known, after %1</source>
        <translation>конец неизвестен, после %1</translation>
    </message>
    <message>
        <source>at least %1</source>
        <translation>не меньше %1</translation>
    </message>
    <message>
        <source>%1 – %2</source>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>%1 – %2, %3</source>
        <translation>%1 – %2, %3</translation>
    </message>
    <message>
        <source>%1: %2 in 1 session</source>
        <translation>%1: %2 за 1 сеанс</translation>
    </message>
    <message numerus="yes">
        <source>%1: %2 in %n sessions</source>
        <translation>
            <numerusform>%1: %2 за %n сеанс</numerusform>
            <numerusform>%1: %2 за %n сеанса</numerusform>
            <numerusform>%1: %2 за %n сеансов</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: no sessions recorded</source>
        <translation>%1: сеансы не записаны</translation>
    </message>
    <message>
        <source>Only the users in %1 are recorded, from the time they are added to it.</source>
        <translation>Записываются только пользователи из %1, с того времени, как они туда добавлены.</translation>
    </message>
    <message>
        <source>%1: recorded since %2</source>
        <translation>%1: записывается с %2</translation>
    </message>
    <message>
        <source>%1: damaged lines skipped: %2</source>
        <translation>%1: пропущено повреждённых строк: %2</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MiB: only its latest lines were read</source>
        <translation>%1 больше %2 МиБ: прочитаны только последние строки</translation>
    </message>
</context>
<context>
    <name>kevrola::SessionsWindow</name>
    <message>
        <source>Sessions of %1</source>
        <translation>Сеансы: %1</translation>
    </message>
    <message>
        <source>Reading %1…</source>
        <translation>Чтение %1…</translation>
    </message>
    <message>
        <source>Last %1 days: %2</source>
        <translation>Последние %1 дней: %2</translation>
    </message>
    <message>
        <source>Longest: %1</source>
        <translation>Самый долгий: %1</translation>
    </message>
</context>
<context>
    <name>kevrola::SettingsText</name>
    <message>
        <source>The settings file %1 is not in the ini format</source>
        <translation>Файл настроек %1 не в формате ini</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1</source>
        <translation>Не удаётся прочитать файл настроек %1</translation>
    </message>
    <message>
        <source>%1: bad value for %2: &quot;%3&quot; (a value with a comma must be in double quotes)</source>
        <translation>%1: неверное значение %2: «%3» (значение с запятой должно быть в двойных кавычках)</translation>
    </message>
    <message>
        <source>%1: bad value for %2: it is not text</source>
        <translation>%1: неверное значение %2: это не текст</translation>
    </message>
    <message>
        <source>Cannot write the settings file %1</source>
        <translation>Не удаётся записать файл настроек %1</translation>
    </message>
    <message>
        <source>The settings file %1 is larger than %2 bytes and is not read</source>
        <translation>Файл настроек %1 больше %2 байт и не читается</translation>
    </message>
    <message>
        <source>Refusing the settings file %1: it holds the proxy&apos;s password, and %2 may read it. Take that permission away (Properties, Security), or give the proxy in https_proxy or http_proxy instead.</source>
        <translation>Отказ от файла настроек %1: в нём пароль прокси, а читать его может %2. Отнимите это право (Свойства, Безопасность) или задайте прокси в https_proxy или http_proxy.</translation>
    </message>
    <message>
        <source>Refusing the settings file %1: it holds the proxy&apos;s password, and other users can read it (mode %2). Take the permission away (chmod go-r), or give the proxy in https_proxy or http_proxy instead.</source>
        <translation>Отказ от файла настроек %1: в нём пароль прокси, а читать его могут другие пользователи (права %2). Отнимите это право (chmod go-r) или задайте прокси в https_proxy или http_proxy.</translation>
    </message>
    <message>
        <source>Cannot read the settings file %1: %2</source>
        <translation>Не удаётся прочитать файл настроек %1: %2</translation>
    </message>
    <message>
        <source>Cannot write the settings file %1: %2</source>
        <translation>Не удаётся записать файл настроек %1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::TForm1</name>
    <message>
        <source>status server not found: %1</source>
        <translation>сервер состояния не найден: %1</translation>
    </message>
    <message>
        <source>Mute for 1 hour</source>
        <translation>Без сообщений на 1 час</translation>
    </message>
    <message>
        <source>Unmute (until %1)</source>
        <translation>Включить сообщения (выключены до %1)</translation>
    </message>
    <message>
        <source>status server not reachable: %1</source>
        <translation>сервер состояния недоступен: %1</translation>
    </message>
    <message>
        <source>Activity</source>
        <translation>Активность</translation>
    </message>
</context>
<context>
    <name>kevrola::TForm2</name>
    <message>
        <source>Activity…</source>
        <translation>Активность…</translation>
    </message>
</context>
<context>
    <name>kevrola::WatchFile</name>
    <message>
        <source>Cannot read the watch list %1: %2</source>
        <translation>Не удаётся прочитать список наблюдения %1: %2</translation>
    </message>
    <message>
        <source>The watch list %1 is larger than %2 bytes and is not read</source>
        <translation>Список наблюдения %1 больше %2 байт и не читается</translation>
    </message>
    <message>
        <source>A name that is empty or holds a line break cannot be watched</source>
        <translation>Пустое имя или имя с переводом строки нельзя наблюдать</translation>
    </message>
    <message>
        <source>Cannot write the watch list %1: %2</source>
        <translation>Не удаётся записать список наблюдения %1: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::WatchMenu</name>
    <message>
        <source>Stop watching</source>
        <translation>Не наблюдать</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Наблюдать</translation>
    </message>
    <message>
        <source>Sessions of %1…</source>
        <translation>Сеансы: %1…</translation>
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
    <name>kevrola::net::AddressText</name>
    <message>
        <source>unterminated &quot;[&quot; in the host</source>
        <translation>незакрытая «[» в имени хоста</translation>
    </message>
    <message>
        <source>&quot;%1&quot; in brackets is no IPv6 address</source>
        <translation>«%1» в скобках — не адрес IPv6</translation>
    </message>
    <message>
        <source>unexpected text after &quot;]&quot;</source>
        <translation>лишний текст после «]»</translation>
    </message>
    <message>
        <source>more than one &quot;:&quot; and no IPv6 address (write [IPv6]:PORT for a port)</source>
        <translation>больше одного «:», но это не адрес IPv6 (для порта пишите [IPv6]:ПОРТ)</translation>
    </message>
    <message>
        <source>empty host</source>
        <translation>пустое имя хоста</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no valid host name</source>
        <translation>«%1» — неверное имя хоста</translation>
    </message>
    <message>
        <source>bad port &quot;%1&quot; (expected 1 to 65535)</source>
        <translation>неверный порт «%1» (нужно от 1 до 65535)</translation>
    </message>
    <message>
        <source>invalid address &quot;%1&quot;: %2</source>
        <translation>неверный адрес «%1»: %2</translation>
    </message>
    <message>
        <source>the address is empty</source>
        <translation>адрес пуст</translation>
    </message>
    <message>
        <source>no path (expected host[:port]/path)</source>
        <translation>нет пути (нужно хост[:порт]/путь)</translation>
    </message>
    <message>
        <source>the path contains spaces or unusual characters</source>
        <translation>путь содержит пробелы или необычные символы</translation>
    </message>
    <message>
        <source>unexpected path &quot;%1&quot; (give the server only)</source>
        <translation>лишний путь «%1» (укажите только сервер)</translation>
    </message>
    <message>
        <source>unsupported scheme &quot;%1&quot; (only http:// and https:// are understood)</source>
        <translation>неподдерживаемая схема «%1» (понимаются только http:// и https://)</translation>
    </message>
    <message>
        <source>HOST, HOST:PORT, [IPv6]:PORT, an IPv6 address, http://HOST[:PORT] or https://HOST[:PORT]</source>
        <translation>ХОСТ, ХОСТ:ПОРТ, [IPv6]:ПОРТ, адрес IPv6, http://ХОСТ[:ПОРТ] или https://ХОСТ[:ПОРТ]</translation>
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
<context>
    <name>kevrola::net::HttpClient</name>
    <message>
        <source>no body file given for GET %1</source>
        <translation>для GET %1 не задан файл для тела ответа</translation>
    </message>
    <message>
        <source>cannot resolve host &quot;%1&quot;: %2</source>
        <translation>не удаётся найти хост «%1»: %2</translation>
    </message>
    <message>
        <source>no address found</source>
        <translation>адрес не найден</translation>
    </message>
    <message>
        <source>connection refused by %1</source>
        <translation>%1 отклоняет соединение</translation>
    </message>
    <message>
        <source>cannot connect to %1: %2</source>
        <translation>не удаётся подключиться к %1: %2</translation>
    </message>
    <message>
        <source>connection to %1 broken: %2</source>
        <translation>соединение с %1 прервано: %2</translation>
    </message>
    <message>
        <source>answer from %1: %2</source>
        <translation>ответ от %1: %2</translation>
    </message>
    <message>
        <source>while looking up the host</source>
        <translation>во время поиска хоста</translation>
    </message>
    <message>
        <source>while connecting</source>
        <translation>во время подключения</translation>
    </message>
    <message>
        <source>while waiting for the answer header</source>
        <translation>во время ожидания заголовка ответа</translation>
    </message>
    <message>
        <source>while receiving the body (%1 bytes so far)</source>
        <translation>во время приёма тела ответа (пока получено байт: %1)</translation>
    </message>
    <message>
        <source>request to %1 timed out after %2 ms %3</source>
        <translation>запрос к %1 не завершился за %2 мс %3</translation>
    </message>
    <message>
        <source>could not be removed</source>
        <translation>удалить не удалось</translation>
    </message>
    <message>
        <source>was removed</source>
        <translation>удалён</translation>
    </message>
    <message>
        <source>cannot create body file &quot;%1&quot;: %2</source>
        <translation>не удаётся создать файл для тела ответа «%1»: %2</translation>
    </message>
    <message>
        <source>cannot write body file &quot;%1&quot; after %2 bytes: %3; the partial file %4</source>
        <translation>не удаётся записать файл тела ответа «%1» после %2 байт: %3; неполный файл %4</translation>
    </message>
    <message>
        <source>connection to %1 was reset before the answer header was complete</source>
        <translation>соединение с %1 сброшено до конца заголовка ответа</translation>
    </message>
    <message>
        <source>connection to %1 was reset during the body (received %2%3 bytes)</source>
        <translation>соединение с %1 сброшено во время приёма тела ответа (получено байт: %2%3)</translation>
    </message>
    <message>
        <source> of %1</source>
        <translation> из %1</translation>
    </message>
    <message>
        <source>%1 MiB (%2 bytes)</source>
        <translation>%1 МиБ (%2 байт)</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 байт</translation>
    </message>
    <message>
        <source>the proxy %1 answered CONNECT with no usable answer: %2</source>
        <translation>прокси %1 ответил на CONNECT непригодным ответом: %2</translation>
    </message>
    <message>
        <source>header too large</source>
        <translation>заголовок слишком велик</translation>
    </message>
    <message>
        <source>the proxy %1 asks for authentication (407); give the user and password in the proxy&apos;s URL</source>
        <translation>прокси %1 требует аутентификации (407); укажите пользователя и пароль в URL прокси</translation>
    </message>
    <message>
        <source>the proxy %1 refused the credentials given (407)</source>
        <translation>прокси %1 отклонил указанные учётные данные (407)</translation>
    </message>
    <message>
        <source>the proxy %1 refused the tunnel to %2 with status %3</source>
        <translation>прокси %1 отказал в туннеле к %2 с кодом %3</translation>
    </message>
    <message>
        <source>the proxy %1 closed the connection before it opened the tunnel to %2</source>
        <translation>прокси %1 закрыл соединение, не открыв туннель к %2</translation>
    </message>
    <message>
        <source>TLS handshake with %1 failed: %2</source>
        <translation>не удалось установить TLS-соединение с %1: %2</translation>
    </message>
    <message>
        <source>the proxy %1</source>
        <translation>прокси %1</translation>
    </message>
    <message>
        <source>%1 answered with redirect %2 but no Location to follow</source>
        <translation>%1 ответил перенаправлением %2 без заголовка Location</translation>
    </message>
    <message>
        <source>%1 answered with redirect %2 to an unusable Location: %3</source>
        <translation>%1 ответил перенаправлением %2 на непригодный Location: %3</translation>
    </message>
    <message>
        <source>refused the redirect from %1 to %2: it leaves HTTPS for plain HTTP</source>
        <translation>перенаправление с %1 на %2 отклонено: оно уходит с HTTPS на простой HTTP</translation>
    </message>
    <message>
        <source>redirect loop: %1 leads back to %2</source>
        <translation>петля перенаправлений: %1 ведёт обратно на %2</translation>
    </message>
    <message>
        <source>more than %1 redirects starting at %2; the last led to %3</source>
        <translation>больше %1 перенаправлений, начиная с %2; последнее вело на %3</translation>
    </message>
    <message>
        <source>while the proxy opened the tunnel</source>
        <translation>пока прокси открывал туннель</translation>
    </message>
    <message>
        <source>during the TLS handshake</source>
        <translation>во время установки TLS-соединения</translation>
    </message>
    <message>
        <source>the body of %1 is larger than the limit of %2: its Content-Length is %3 bytes; nothing was stored</source>
        <translation>тело ответа %1 больше предела в %2: его Content-Length — %3 байт; ничего не сохранено</translation>
    </message>
    <message>
        <source>the body of %1 grew past the limit of %2; the download was stopped and the partial body file &quot;%3&quot; %4</source>
        <translation>тело ответа %1 превысило предел в %2; загрузка остановлена, а неполный файл «%3» %4</translation>
    </message>
    <message>
        <source>the server moved to %1; use `--server %2`</source>
        <translation>сервер переехал на %1; используйте `--server %2`</translation>
    </message>
    <message>
        <source>the status file moved to %1</source>
        <translation>файл состояния переехал на %1</translation>
    </message>
    <message>
        <source>refused the redirect from %1 to %2: it leads from a public address to %3, a loopback or private one, which a server on the Internet must not aim the monitor at</source>
        <translation>перенаправление с %1 на %2 отклонено: оно ведёт с публичного адреса на %3 — адрес петли или частной сети, куда сервер из Интернета не должен направлять монитор</translation>
    </message>
    <message>
        <source>request to %1 timed out after %2 ms %3 (redirect %4 of the request for %5)</source>
        <translation>запрос к %1 не завершился за %2 мс %3 (перенаправление %4 запроса %5)</translation>
    </message>
</context>
<context>
    <name>kevrola::net::InstanceServer</name>
    <message>
        <source>cannot listen on the local socket &quot;%1&quot; for later launches: %2</source>
        <translation>не удаётся принимать на локальном сокете «%1» последующие запуски: %2</translation>
    </message>
    <message>
        <source>nothing listens on it</source>
        <translation>его никто не слушает</translation>
    </message>
    <message>
        <source>no answer on the local socket &quot;%1&quot; within %2 ms: %3</source>
        <translation>нет ответа на локальном сокете «%1» за %2 мс: %3</translation>
    </message>
    <message>
        <source>no answer on the local socket &quot;%1&quot; within %2 ms</source>
        <translation>нет ответа на локальном сокете «%1» за %2 мс</translation>
    </message>
    <message>
        <source>an unexpected answer on the local socket &quot;%1&quot;</source>
        <translation>неожиданный ответ на локальном сокете «%1»</translation>
    </message>
    <message>
        <source>cannot create the folder %1 for the local socket: %2</source>
        <translation>не удаётся создать папку %1 для локального сокета: %2</translation>
    </message>
    <message>
        <source>there is no runtime folder for the local socket</source>
        <translation>нет папки времени выполнения для локального сокета</translation>
    </message>
    <message>
        <source>the folder %1 for the local socket is missing or is no folder</source>
        <translation>папка %1 для локального сокета отсутствует или не является папкой</translation>
    </message>
    <message>
        <source>the folder %1 for the local socket belongs to another user or others may use it (mode %2)</source>
        <translation>папка %1 для локального сокета принадлежит другому пользователю или доступна другим (права %2)</translation>
    </message>
    <message>
        <source>no local socket for later launches: there is no folder for it that only this user can write</source>
        <translation>нет локального сокета для следующих запусков: нет папки для него, в которую может писать только этот пользователь</translation>
    </message>
    <message>
        <source>there is no local socket to ask: no folder for it that only this user can write</source>
        <translation>нет локального сокета, чтобы спросить: нет папки для него, в которую может писать только этот пользователь</translation>
    </message>
    <message>
        <source>the local socket &quot;%1&quot; belongs to another user</source>
        <translation>локальный сокет «%1» принадлежит другому пользователю</translation>
    </message>
</context>
<context>
    <name>kevrola::net::ProxyText</name>
    <message>
        <source>invalid proxy &quot;%1&quot;: %2</source>
        <translation>неверный прокси «%1»: %2</translation>
    </message>
    <message>
        <source>the address is empty</source>
        <translation>адрес пуст</translation>
    </message>
    <message>
        <source>unsupported scheme &quot;%1&quot; (only http:// proxies are understood)</source>
        <translation>неподдерживаемая схема «%1» (понимаются только прокси http://)</translation>
    </message>
    <message>
        <source>credentials without a user name</source>
        <translation>учётные данные без имени пользователя</translation>
    </message>
    <message>
        <source>bad host or port</source>
        <translation>неверный хост или порт</translation>
    </message>
    <message>
        <source>%1 in the environment: %2</source>
        <translation>%1 в окружении: %2</translation>
    </message>
</context>
<context>
    <name>kevrola::net::RedirectText</name>
    <message>
        <source>the Location is empty</source>
        <translation>Location пуст</translation>
    </message>
    <message>
        <source>the Location is no valid URL</source>
        <translation>Location — не допустимый URL</translation>
    </message>
    <message>
        <source>the Location leads to a scheme other than http:// and https://</source>
        <translation>Location ведёт на схему, отличную от http:// и https://</translation>
    </message>
    <message>
        <source>the Location carries user credentials</source>
        <translation>Location содержит учётные данные пользователя</translation>
    </message>
    <message>
        <source>the Location names no host</source>
        <translation>в Location не указан хост</translation>
    </message>
    <message>
        <source>%1 redirects to another host, %2; following it</source>
        <translation>%1 перенаправляет на другой хост, %2; переход выполняется</translation>
    </message>
    <message>
        <source>%1 redirects to another port of the same host, %2; following it</source>
        <translation>%1 перенаправляет на другой порт того же хоста, %2; переход выполняется</translation>
    </message>
</context>
<context>
    <name>kevrola::net::TlsText</name>
    <message>
        <source>no name</source>
        <translation>без имени</translation>
    </message>
    <message>
        <source>certificate for %1 expired on %2</source>
        <translation>сертификат для %1 истёк %2</translation>
    </message>
    <message>
        <source>certificate for %1 is not valid before %2</source>
        <translation>сертификат для %1 недействителен до %2</translation>
    </message>
    <message>
        <source>certificate for %1 is issued for %2</source>
        <translation>сертификат для %1 выдан для %2</translation>
    </message>
    <message>
        <source>certificate for %1 is not trusted: it is self-signed (trust it with --ca-file)</source>
        <translation>сертификату для %1 нет доверия: он самоподписан (доверьтесь ему через --ca-file)</translation>
    </message>
    <message>
        <source>certificate for %1 is not trusted: no trusted authority issued it (trust its authority with --ca-file)</source>
        <translation>сертификату для %1 нет доверия: его выдал не доверенный центр (доверьтесь центру через --ca-file)</translation>
    </message>
    <message>
        <source>certificate for %1 has been revoked</source>
        <translation>сертификат для %1 отозван</translation>
    </message>
    <message>
        <source>certificate for %1 refused: %2</source>
        <translation>сертификат для %1 отклонён: %2</translation>
    </message>
    <message>
        <source>TLS handshake with %1 failed</source>
        <translation>не удалось установить TLS-соединение с %1</translation>
    </message>
    <message>
        <source>cannot read &quot;%1&quot;: %2</source>
        <translation>не удаётся прочитать «%1»: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is larger than %2 bytes</source>
        <translation>«%1» больше %2 байт</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no PEM certificate</source>
        <translation>в «%1» нет сертификата PEM</translation>
    </message>
    <message>
        <source>certificate for %1 names the address only as a DNS name, not as an IP address</source>
        <translation>сертификат для %1 называет этот адрес только как DNS-имя, а не как IP-адрес</translation>
    </message>
    <message>
        <source>certificate for %1 names its host only in the common name, with no subjectAltName, which clients no longer accept</source>
        <translation>сертификат для %1 называет свой хост только в общем имени (CN), без subjectAltName, а такие сертификаты клиенты больше не принимают</translation>
    </message>
</context>
</TS>
