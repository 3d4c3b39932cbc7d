<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>BLECommandDialog</name>
    <message>
        <source>Параметры BLE ДУТа</source>
        <translation>BLE fuel sensor settings</translation>
    </message>
    <message>
        <source>Данные ДУТ</source>
        <translation>Sensor data</translation>
    </message>
    <message>
        <source>Произвольная команда:</source>
        <translation>Custom command:</translation>
    </message>
    <message>
        <source>Выполнить</source>
        <translation>Execute</translation>
    </message>
    <message>
        <source>Длина ДУТ:</source>
        <translation>Sensor length:</translation>
    </message>
    <message>
        <source>Частота при минимальном уровне:</source>
        <translation>Frequency at the minimum level:</translation>
    </message>
    <message>
        <source>Частота при максимальном уровне:</source>
        <translation>Frequency at the maximum level:</translation>
    </message>
    <message>
        <source>Показания при минимальном уровне:</source>
        <translation>Reading at the minimum level:</translation>
    </message>
    <message>
        <source>Показания при максимальном уровне:</source>
        <translation>Reading at the maximum level:</translation>
    </message>
    <message>
        <source>Эмуляция ЭСКОРТ:</source>
        <translation>ESCORT emulation:</translation>
    </message>
    <message>
        <source>Номер ЭСКОРТ:</source>
        <translation>ESCORT number:</translation>
    </message>
    <message>
        <source>Коэффициент фильтрации (0-30):</source>
        <translation>Filtering coefficient (0-30):</translation>
    </message>
    <message>
        <source>0 — фильтрация выключена; 1-30 — число усредняемых или фильтруемых отсчётов</source>
        <translation>0 switches filtering off; 1-30 is the number of samples averaged or filtered</translation>
    </message>
    <message>
        <source>Тип фильтра:</source>
        <translation>Filter type:</translation>
    </message>
    <message>
        <source>Усреднение</source>
        <translation>Averaging</translation>
    </message>
    <message>
        <source>Медианный</source>
        <translation>Median</translation>
    </message>
    <message>
        <source>Коэффициент термокомпенсации:</source>
        <translation>Thermal compensation coefficient:</translation>
    </message>
    <message>
        <source>Для метода 1 рекомендуемое значение 735, для метода 2 — от 300 до 550 (оптимально 337)</source>
        <translation>For method 1 the recommended value is 735, for method 2 from 300 to 550 (optimum 337)</translation>
    </message>
    <message>
        <source>Метод термокоменсации:</source>
        <translation>Thermal compensation method:</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Метод 1</source>
        <translation>Method 1</translation>
    </message>
    <message>
        <source>Метод 2</source>
        <translation>Method 2</translation>
    </message>
    <message>
        <source>Время работы с момента включения:</source>
        <translation>Time since power-on:</translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation>Firmware version:</translation>
    </message>
    <message>
        <source>Аппаратная версия:</source>
        <translation>Hardware version:</translation>
    </message>
    <message>
        <source>Откалибровать пустой</source>
        <translation>Calibrate empty</translation>
    </message>
    <message>
        <source>Откалибровать полный</source>
        <translation>Calibrate full</translation>
    </message>
    <message>
        <source>Откалибровать авто</source>
        <translation>Calibrate automatically</translation>
    </message>
    <message>
        <source>Сохранить настройки</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>Отменить изменения</source>
        <translation>Discard changes</translation>
    </message>
    <message>
        <source>Задать пароли</source>
        <translation>Set passwords</translation>
    </message>
    <message>
        <source>Изменить пароли</source>
        <translation>Change passwords</translation>
    </message>
    <message>
        <source> Текущие данные </source>
        <translation> Current data </translation>
    </message>
    <message>
        <source>Уровень:</source>
        <translation>Level:</translation>
    </message>
    <message>
        <source>Период:</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>Частота:</source>
        <translation>Frequency:</translation>
    </message>
    <message>
        <source>Темп-ра:</source>
        <translation>Temp.:</translation>
    </message>
    <message>
        <source>Батарея:</source>
        <translation>Battery:</translation>
    </message>
    <message>
        <source>Обновить данные</source>
        <translation>Update data</translation>
    </message>
    <message>
        <source>Имя</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Уровень</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Температура</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Батарея</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>Время обновления</source>
        <translation>Update time</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Привязать</source>
        <translation>Bind</translation>
    </message>
    <message>
        <source>Отвязать</source>
        <translation>Unbind</translation>
    </message>
    <message>
        <source>Скорость RS485:</source>
        <translation>RS485 speed:</translation>
    </message>
    <message>
        <source>Использовать порт RS232:</source>
        <translation>Use the RS232 port:</translation>
    </message>
    <message>
        <source>Скорость RS232:</source>
        <translation>RS232 speed:</translation>
    </message>
    <message>
        <source>Калибровка пустого уровня</source>
        <translation>Empty level calibration</translation>
    </message>
    <message>
        <source>Введите значение пустого уровня:</source>
        <translation>Enter the empty level value:</translation>
    </message>
    <message>
        <source>Калибровка полного уровня</source>
        <translation>Full level calibration</translation>
    </message>
    <message>
        <source>Введите значение полного уровня:</source>
        <translation>Enter the full level value:</translation>
    </message>
    <message>
        <source>Автоматическая калибровка</source>
        <translation>Automatic calibration</translation>
    </message>
    <message>
        <source>Введите значение полного уровня (л):</source>
        <translation>Enter the full level value (l):</translation>
    </message>
    <message>
        <source>Выполняем команду %1</source>
        <translation>Executing command %1</translation>
    </message>
    <message>
        <source>Ввести пароли</source>
        <translation>Enter passwords</translation>
    </message>
    <message>
        <source>Изменение паролей</source>
        <translation>Changing passwords</translation>
    </message>
    <message>
        <source>Изменить пароли (пустое поле оставляет пароль без изменений)?</source>
        <translation>Change the passwords (an empty field leaves that password unchanged)?</translation>
    </message>
    <message>
        <source>Калибровочная таблица записана в файл %1</source>
        <translation>Calibration table written to file %1</translation>
    </message>
    <message>
        <source>Калибровочная таблица изменилась, запись №%1 не удалена</source>
        <translation>The calibration table changed; record No. %1 was not deleted</translation>
    </message>
    <message>
        <source>Датчика %1 больше нет в списке, команда не отправлена</source>
        <translation>Sensor %1 is no longer listed; the command was not sent</translation>
    </message>
    <message>
        <source>Тарировка…</source>
        <translation>Pouring calibration…</translation>
    </message>
    <message>
        <source>Построить калибровочную таблицу бака по доливам</source>
        <translation>Build the tank&apos;s calibration table by pouring portions</translation>
    </message>
</context>
<context>
    <name>BLECommands</name>
    <message>
        <source>Команда длиннее %1 символов и не отправлена: %2</source>
        <translation>Command longer than %1 characters, not sent: %2</translation>
    </message>
</context>
<context>
    <name>BLEReply</name>
    <message>
        <source>ДУТ ОТКАЛИБРОВАН на пустой уровень</source>
        <translation>Sensor CALIBRATED for the empty level</translation>
    </message>
    <message>
        <source>ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень</source>
        <translation>Sensor NOT CALIBRATED for the empty level</translation>
    </message>
    <message>
        <source>ДУТ ОТКАЛИБРОВАН на полный уровень</source>
        <translation>Sensor CALIBRATED for the full level</translation>
    </message>
    <message>
        <source>ДУТ НЕ ОТКАЛИБРОВАН на полный уровень</source>
        <translation>Sensor NOT CALIBRATED for the full level</translation>
    </message>
    <message>
        <source>Установлен флаг ошибки ДУТа</source>
        <translation>Sensor error flag is set</translation>
    </message>
    <message>
        <source>Калибровочная таблица, часть %1</source>
        <translation>Calibration table, part %1</translation>
    </message>
    <message>
        <source>Получены данные датчиков. индекс: %1</source>
        <translation>Sensor data received. index: %1</translation>
    </message>
    <message>
        <source>Пропускаем нечетный индекс %1</source>
        <translation>Skipping odd index %1</translation>
    </message>
    <message>
        <source>Данные датчиков. Часть %1</source>
        <translation>Sensor data. Part %1</translation>
    </message>
    <message>
        <source>Ошибка пароля</source>
        <translation>Password error</translation>
    </message>
    <message>
        <source>Неправильный пароль. Проверьте пароли и попробуйте еще раз</source>
        <translation>Wrong password. Check the passwords and try again</translation>
    </message>
    <message>
        <source>Ошибка прав доступа</source>
        <translation>Access error</translation>
    </message>
    <message>
        <source>Ошибка прав доступа. Проверьте мастер-пароль и попробуйте еще раз</source>
        <translation>Access denied. Check the master password and try again</translation>
    </message>
</context>
<context>
    <name>BlePouringTarget</name>
    <message>
        <source>датчик не ответил на команду</source>
        <translation>the sensor did not answer a command</translation>
    </message>
    <message>
        <source>команда не отправлена</source>
        <translation>a command was not sent</translation>
    </message>
    <message>
        <source>датчик отказал в команде</source>
        <translation>the sensor refused a command</translation>
    </message>
</context>
<context>
    <name>CTValuesInputDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Показания ДУТ, ед:</source>
        <translation>Sensor reading, units:</translation>
    </message>
    <message>
        <source>Уровень топлива, л</source>
        <translation>Fuel volume, l</translation>
    </message>
</context>
<context>
    <name>CalibrationPanel</name>
    <message>
        <source>Калибровочная таблица:</source>
        <translation>Calibration table:</translation>
    </message>
    <message>
        <source>Показания ДУТа, ед</source>
        <translation>Sensor reading, units</translation>
    </message>
    <message>
        <source>Объем, л</source>
        <translation>Volume, l</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Экспорт CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Импорт CSV</source>
        <translation>Import CSV</translation>
    </message>
    <message>
        <source>Удаление записи калибровочной таблицы</source>
        <translation>Remove calibration table record</translation>
    </message>
    <message>
        <source>Удалить запись №%1 в калибровочной таблице?</source>
        <translation>Remove record #%1 from the calibration table?</translation>
    </message>
</context>
<context>
    <name>DUTLLSOnUSBRS485Adapter</name>
    <message>
        <source>Конфигурирование ДУТ/LLS</source>
        <translation>Fuel sensor / LLS configuration</translation>
    </message>
    <message>
        <source>Не удалось открыть порт %1: %2</source>
        <translation>Could not open port %1: %2</translation>
    </message>
</context>
<context>
    <name>EzCadServer</name>
    <message>
        <source>Запрос EzCad отброшен: %1 байт, больше %2</source>
        <translation>EzCad request dropped: %1 bytes, more than %2</translation>
    </message>
    <message>
        <source>Не выбран датчик для печати данных</source>
        <translation>No sensor selected to print data for</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Маркировка трекеров в состоянии ПРОИЗВОДСТО не поддерживается </source>
        <translation>Marking trackers in the PRODUCTION state is not supported </translation>
    </message>
    <message>
        <source>Ошибка при обработке номера трекера: %1</source>
        <translation>Error processing the tracker number: %1</translation>
    </message>
    <message>
        <source>Запрос ждёт уже начатого запроса данных трекера %1</source>
        <translation>The request waits for the running lookup of tracker %1</translation>
    </message>
    <message>
        <source>Запрос EzCad отброшен: данных трекеров уже ждут %1 запросов</source>
        <translation>EzCad request dropped: %1 requests already wait for tracker data</translation>
    </message>
    <message>
        <source>Не задан адрес сервера данных трекеров: укажите его в файле %1, группа [Laser], ключ tracker_url (например, http://tracker.example:8080)</source>
        <translation>No tracker data server address is set: set it in the file %1, group [Laser], key tracker_url (for example, http://tracker.example:8080)</translation>
    </message>
    <message>
        <source>Адрес сервера данных трекеров &quot;%1&quot; (файл %2, группа [Laser], ключ tracker_url) не подходит: нужен адрес вида http://сервер:порт</source>
        <translation>The tracker data server address &quot;%1&quot; (file %2, group [Laser], key tracker_url) is not usable: an address like http://server:port is needed</translation>
    </message>
    <message>
        <source>Сервер данных трекеров не ответил за %1 с</source>
        <translation>The tracker data server did not answer within %1 s</translation>
    </message>
    <message>
        <source>Ответ сервера данных трекеров длиннее %1 байт</source>
        <translation>The tracker data server&apos;s reply is longer than %1 bytes</translation>
    </message>
    <message>
        <source>Запрошенные данные и сохраненные данные не соответствуют друг другу</source>
        <translation>The requested data and the stored data do not match</translation>
    </message>
</context>
<context>
    <name>JournalHost</name>
    <message>
        <source>Техник:</source>
        <translation>Technician:</translation>
    </message>
    <message>
        <source>фамилия</source>
        <translation>surname</translation>
    </message>
    <message>
        <source>Журнал</source>
        <translation>Journal</translation>
    </message>
</context>
<context>
    <name>JournalText</name>
    <message>
        <source>статус %1</source>
        <translation>status %1</translation>
    </message>
    <message>
        <source>Сетевой адрес</source>
        <translation>Network address</translation>
    </message>
    <message>
        <source>Коэффициент расхода</source>
        <translation>Flow coefficient</translation>
    </message>
    <message>
        <source>прибор сохранил значение %1</source>
        <translation>the meter kept the value %1</translation>
    </message>
    <message>
        <source>ДУТ LLS</source>
        <translation>LLS fuel level sensor</translation>
    </message>
    <message>
        <source>BLE-устройство</source>
        <translation>BLE device</translation>
    </message>
    <message>
        <source>Базовая станция BLE</source>
        <translation>BLE base station</translation>
    </message>
    <message>
        <source>Расходомер</source>
        <translation>Flow meter</translation>
    </message>
    <message>
        <source>Адаптер</source>
        <translation>Adapter</translation>
    </message>
    <message>
        <source>Запись параметра</source>
        <translation>Parameter write</translation>
    </message>
    <message>
        <source>Калибровка пустого</source>
        <translation>Empty calibration</translation>
    </message>
    <message>
        <source>Калибровка полного</source>
        <translation>Full calibration</translation>
    </message>
    <message>
        <source>Автокалибровка</source>
        <translation>Automatic calibration</translation>
    </message>
    <message>
        <source>Смена сетевого адреса или скорости</source>
        <translation>Network address or speed change</translation>
    </message>
    <message>
        <source>Смена ПИН-кода</source>
        <translation>PIN change</translation>
    </message>
    <message>
        <source>Смена пароля</source>
        <translation>Password change</translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Привязка</source>
        <translation>Bind</translation>
    </message>
    <message>
        <source>Отвязка</source>
        <translation>Unbind</translation>
    </message>
    <message>
        <source>Сохранение настроек</source>
        <translation>Settings save</translation>
    </message>
    <message>
        <source>Команда</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>выполнено</source>
        <translation>done</translation>
    </message>
    <message>
        <source>отклонено устройством</source>
        <translation>refused by the device</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Техник</source>
        <translation>Technician</translation>
    </message>
    <message>
        <source>Рабочее место</source>
        <translation>Desk</translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Идентификатор</source>
        <translation>Identity</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Сведения</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Действие</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Было</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Стало</source>
        <translation>After</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Подробности</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Код записи</source>
        <translation>Entry id</translation>
    </message>
    <message>
        <source>Паспорт устройства</source>
        <translation>Unit passport</translation>
    </message>
    <message>
        <source>Настройки прочитаны</source>
        <translation>Settings read</translation>
    </message>
    <message>
        <source>не прочитаны</source>
        <translation>not read</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>нет данных</source>
        <translation>no data</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Объём, л</source>
        <translation>Volume, l</translation>
    </message>
    <message>
        <source>История</source>
        <translation>History</translation>
    </message>
    <message>
        <source>нет записей</source>
        <translation>no entries</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1</source>
        <translation>Could not write the file %1</translation>
    </message>
    <message>
        <source>ПИН-код не принят</source>
        <translation>PIN not accepted</translation>
    </message>
    <message>
        <source>датчик сохранил значение %1</source>
        <translation>the sensor kept the value %1</translation>
    </message>
    <message>
        <source>Пароль сервера журнала в файле настроек не используется: удалите его оттуда и задайте в переменной окружения PGPASSWORD (или в переменной, названной в [Journal] password_env) либо в файле ~/.pgpass.</source>
        <translation>The journal server password in the settings file is not used: remove it from there and set it in the environment variable PGPASSWORD (or in the variable named by [Journal] password_env) or in the file ~/.pgpass.</translation>
    </message>
    <message>
        <source>Адрес сервера журнала не распознан (ожидается postgresql://user@host/db): %1</source>
        <translation>The journal server address is not understood (expected postgresql://user@host/db): %1</translation>
    </message>
    <message>
        <source>нет драйвера SQLite (пакет libqt5sql5-sqlite)</source>
        <translation>no SQLite driver (package libqt5sql5-sqlite)</translation>
    </message>
    <message>
        <source>файл журнала %1 создан более новой версией программы (схема %2)</source>
        <translation>the journal file %1 was made by a newer version of the program (schema %2)</translation>
    </message>
    <message>
        <source>схема журнала не обновлена: %1</source>
        <translation>the journal schema was not updated: %1</translation>
    </message>
    <message>
        <source>нет драйвера PostgreSQL (пакет libqt5sql5-psql)</source>
        <translation>no PostgreSQL driver (package libqt5sql5-psql)</translation>
    </message>
    <message>
        <source>база журнала на сервере создана более новой версией программы (схема %1)</source>
        <translation>the journal database on the server was made by a newer version of the program (schema %1)</translation>
    </message>
    <message>
        <source>Сервер журнала %1 недоступен, записи ждут в локальном файле: %2</source>
        <translation>The journal server %1 cannot be reached, entries wait in the local file: %2</translation>
    </message>
    <message>
        <source>Сервер журнала %1 снова доступен</source>
        <translation>The journal server %1 can be reached again</translation>
    </message>
    <message>
        <source>Ошибка файла журнала %1: %2</source>
        <translation>Journal file error %1: %2</translation>
    </message>
    <message>
        <source>Файл журнала снова доступен</source>
        <translation>The journal file can be used again</translation>
    </message>
    <message>
        <source>Запись калибровочной таблицы добавлена</source>
        <translation>Calibration table record added</translation>
    </message>
    <message>
        <source>Запись калибровочной таблицы удалена</source>
        <translation>Calibration table record removed</translation>
    </message>
    <message>
        <source>Калибровочная таблица</source>
        <translation>Calibration table</translation>
    </message>
    <message>
        <source>не выполнено</source>
        <translation>not done</translation>
    </message>
    <message>
        <source>ответ потерян; таблица, прочитанная после, показывает изменение</source>
        <translation>reply lost; the table read afterwards shows the change</translation>
    </message>
    <message>
        <source>ответ потерян; выполнена ли команда, неизвестно</source>
        <translation>reply lost; whether the command took effect is unknown</translation>
    </message>
</context>
<context>
    <name>JournalWindow</name>
    <message>
        <source>Журнал</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Устройство: номер, MAC, адрес</source>
        <translation>Device: number, MAC, address</translation>
    </message>
    <message>
        <source>Техник</source>
        <translation>Technician</translation>
    </message>
    <message>
        <source>За период</source>
        <translation>In the period</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Экспорт CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Паспорт (PDF)</source>
        <translation>Passport (PDF)</translation>
    </message>
    <message>
        <source>Все действия</source>
        <translation>All actions</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Идентификатор</source>
        <translation>Identity</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Сведения</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Действие</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Было</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Стало</source>
        <translation>After</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Подробности</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Показаны последние %1 записей: уточните фильтр</source>
        <translation>The latest %1 entries are shown: narrow the filter</translation>
    </message>
    <message>
        <source>Записей: %1</source>
        <translation>Entries: %1</translation>
    </message>
    <message>
        <source>Экспорт журнала</source>
        <translation>Journal export</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Журнал записан в файл %1</source>
        <translation>The journal was written to the file %1</translation>
    </message>
    <message>
        <source>Паспорт</source>
        <translation>Passport</translation>
    </message>
    <message>
        <source>Выберите запись об устройстве</source>
        <translation>Select an entry of the device</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Паспорт записан в файл %1</source>
        <translation>The passport was written to the file %1</translation>
    </message>
    <message>
        <source>Журнал — Демо</source>
        <translation>Journal — Demo</translation>
    </message>
</context>
<context>
    <name>LLSLiveChart</name>
    <message>
        <source>с</source>
        <translation>s</translation>
    </message>
</context>
<context>
    <name>LLSNetworkDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Скорость порта:</source>
        <translation>Port speed:</translation>
    </message>
    <message>
        <source>Сетевой адрес:</source>
        <translation>Network address:</translation>
    </message>
</context>
<context>
    <name>LLSPINDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Текущий ПИН-код:</source>
        <translation>Current PIN:</translation>
    </message>
    <message>
        <source>Новый ПИН-код:</source>
        <translation>New PIN:</translation>
    </message>
    <message>
        <source>Использовать по-умолчанию</source>
        <translation>Use as default</translation>
    </message>
    <message>
        <source>Показать ПИН-код</source>
        <translation>Show PIN</translation>
    </message>
</context>
<context>
    <name>LLSPouringTarget</name>
    <message>
        <source>ДУТ с адресом %1</source>
        <translation>fuel level sensor at address %1</translation>
    </message>
    <message>
        <source>таблица не прочитана</source>
        <translation>the table was not read</translation>
    </message>
</context>
<context>
    <name>LLSProtocol</name>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>LLSTab</name>
    <message>
        <source> Параметры датчика </source>
        <translation> Sensor parameters </translation>
    </message>
    <message>
        <source>Длина датчика, мм:</source>
        <translation>Sensor length, mm:</translation>
    </message>
    <message>
        <source>Частота пустого ДУТ, Гц</source>
        <translation>Empty sensor frequency, Hz</translation>
    </message>
    <message>
        <source>Частота полного ДУТ, Гц</source>
        <translation>Full sensor frequency, Hz</translation>
    </message>
    <message>
        <source>N мин</source>
        <translation>N min</translation>
    </message>
    <message>
        <source>N макс</source>
        <translation>N max</translation>
    </message>
    <message>
        <source>Усреднение</source>
        <translation>Averaging</translation>
    </message>
    <message>
        <source>Медианный</source>
        <translation>Median</translation>
    </message>
    <message>
        <source>Интервал усреднения, сек:</source>
        <translation>Averaging interval, s:</translation>
    </message>
    <message>
        <source>Термокомпенсация</source>
        <translation>Temperature compensation</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Метод 1</source>
        <translation>Method 1</translation>
    </message>
    <message>
        <source>Метод 2</source>
        <translation>Method 2</translation>
    </message>
    <message>
        <source>Температруный коэффициент %/C:</source>
        <translation>Temperature coefficient %/C:</translation>
    </message>
    <message>
        <source>Выходная частота при мин. уровне, Гц</source>
        <translation>Output frequency at min. level, Hz</translation>
    </message>
    <message>
        <source>Выходная частота при макс. уровне, Гц</source>
        <translation>Output frequency at max. level, Hz</translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation>Firmware version:</translation>
    </message>
    <message>
        <source>Датчик не откалиброван на пустой</source>
        <translation>Sensor not calibrated for empty</translation>
    </message>
    <message>
        <source>Датчик не откалиброван на полный</source>
        <translation>Sensor not calibrated for full</translation>
    </message>
    <message>
        <source>Пустой</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>Полный</source>
        <translation>Full</translation>
    </message>
    <message>
        <source>Автоматическая калибровка</source>
        <translation>Automatic calibration</translation>
    </message>
    <message>
        <source>Сохранить
настройки</source>
        <translation>Save
settings</translation>
    </message>
    <message>
        <source>Отменить
изменения</source>
        <translation>Discard
changes</translation>
    </message>
    <message>
        <source>Обновление ПО</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Сетевые настройки</source>
        <translation>Network settings</translation>
    </message>
    <message>
        <source>Изменить пароль</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source> Текущие данные </source>
        <translation> Current data </translation>
    </message>
    <message>
        <source>Информационные сообщения</source>
        <translation>Information messages</translation>
    </message>
    <message>
        <source>Ошибка получения данных от датчика %1</source>
        <translation>No data received from sensor %1</translation>
    </message>
    <message>
        <source>Получены данные от датчика с номером %1</source>
        <translation>Data received from sensor number %1</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Ошибка ПИН-кода</source>
        <translation>PIN error</translation>
    </message>
    <message>
        <source>ДУТ ОТКАЛИБРОВАН на пустой уровень</source>
        <translation>Sensor CALIBRATED for the empty level</translation>
    </message>
    <message>
        <source>ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень</source>
        <translation>Sensor NOT CALIBRATED for the empty level</translation>
    </message>
    <message>
        <source>ДУТ ОТКАЛИБРОВАН на полный уровень</source>
        <translation>Sensor CALIBRATED for the full level</translation>
    </message>
    <message>
        <source>ДУТ НЕ ОТКАЛИБРОВАН на полный уровень</source>
        <translation>Sensor NOT CALIBRATED for the full level</translation>
    </message>
    <message>
        <source>Установлен флаг ошибки ДУТа</source>
        <translation>Sensor error flag is set</translation>
    </message>
    <message>
        <source>Невозможно сохранить параметр %1</source>
        <translation>Cannot save parameter %1</translation>
    </message>
    <message>
        <source>Информация</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Данные не изменены</source>
        <translation>Data not changed</translation>
    </message>
    <message>
        <source>Ошибка в параметрах</source>
        <translation>Parameter error</translation>
    </message>
    <message>
        <source>Ошибка в параметре: %1. Установить значение по-умолчанию?</source>
        <translation>Error in parameter: %1. Set the default value?</translation>
    </message>
    <message>
        <source>Калибровка пустого уровня</source>
        <translation>Empty level calibration</translation>
    </message>
    <message>
        <source>Введите значение пустого уровня:</source>
        <translation>Enter the empty level value:</translation>
    </message>
    <message>
        <source>Калибровка полного уровня</source>
        <translation>Full level calibration</translation>
    </message>
    <message>
        <source>Введите значение полного уровня:</source>
        <translation>Enter the full level value:</translation>
    </message>
    <message>
        <source>Автоматическая калибровка от 0 до полного уровня</source>
        <translation>Automatic calibration from 0 to the full level</translation>
    </message>
    <message>
        <source>Ошибка ввода сетевого адреса</source>
        <translation>Invalid network address</translation>
    </message>
    <message>
        <source>Сетевой адрес и скорость порта</source>
        <translation>Network address and port speed</translation>
    </message>
    <message>
        <source>Изменить сетевой адрес и (или) скорость порта</source>
        <translation>Change the network address and/or the port speed</translation>
    </message>
    <message>
        <source>Открыть файл</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>bin files (*.bin)</source>
        <translation>bin files (*.bin)</translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Обновить прошивку?</source>
        <translation>Update the firmware?</translation>
    </message>
    <message>
        <source>Сохранить профиль</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>Применить профиль</source>
        <translation>Apply profile</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Калибровочная таблица записана в файл %1</source>
        <translation>Calibration table written to file %1</translation>
    </message>
    <message>
        <source>Файл %1 не принят, в датчик ничего не записано.
%2</source>
        <translation>File %1 was not accepted, nothing was written to the sensor.
%2</translation>
    </message>
    <message>
        <source>Профили датчика (*.json)</source>
        <translation>Sensor profiles (*.json)</translation>
    </message>
    <message>
        <source>Профиль датчика</source>
        <translation>Sensor profile</translation>
    </message>
    <message>
        <source>Профиль датчика записан в файл %1</source>
        <translation>Sensor profile written to file %1</translation>
    </message>
    <message>
        <source>Профили датчика (*.json);;Все файлы (*)</source>
        <translation>Sensor profiles (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>Настройки датчика уже совпадают с профилем</source>
        <translation>The sensor&apos;s settings already match the profile</translation>
    </message>
    <message>
        <source>Настройки датчика изменились, в датчик ничего не записано</source>
        <translation>The sensor&apos;s settings have changed, nothing was written to the sensor</translation>
    </message>
    <message>
        <source>Калибровочная таблица изменилась, запись №%1 не удалена</source>
        <translation>The calibration table changed; record No. %1 was not deleted</translation>
    </message>
    <message>
        <source>Тарировка…</source>
        <translation>Pouring calibration…</translation>
    </message>
    <message>
        <source>Построить калибровочную таблицу бака по доливам</source>
        <translation>Build the tank&apos;s calibration table by pouring portions</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Пароль пользователя:</source>
        <translation>User password:</translation>
    </message>
    <message>
        <source>Мастер пароль:</source>
        <translation>Master password:</translation>
    </message>
    <message>
        <source>Показать пароли</source>
        <translation>Show passwords</translation>
    </message>
    <message>
        <source>Использовать по-умолчанию</source>
        <translation>Use as default</translation>
    </message>
    <message>
        <source>Пароль может содержать только латинские буквы, цифры и печатные знаки ASCII, кроме запятой</source>
        <translation>A password may hold only Latin letters, digits and printable ASCII characters other than a comma</translation>
    </message>
</context>
<context>
    <name>PeerTable</name>
    <message>
        <source>Привязка датчика</source>
        <translation>Sensor binding</translation>
    </message>
    <message>
        <source>Введите адрес (1-254):</source>
        <translation>Enter the address (1-254):</translation>
    </message>
    <message>
        <source>Ошибка датчика</source>
        <translation>Sensor error</translation>
    </message>
    <message>
        <source>Данный датчик не привязан к адресу</source>
        <translation>This sensor is not bound to an address</translation>
    </message>
    <message>
        <source>Отвязка датчика</source>
        <translation>Sensor unbinding</translation>
    </message>
    <message>
        <source>Отвязать датчик %1 от адреса %2?</source>
        <translation>Unbind sensor %1 from address %2?</translation>
    </message>
</context>
<context>
    <name>PouringWizard</name>
    <message>
        <source>Тарировка</source>
        <translation>Pouring calibration</translation>
    </message>
    <message>
        <source>Объём бака, л:</source>
        <translation>Tank volume, l:</translation>
    </message>
    <message>
        <source>Порция, л:</source>
        <translation>Portion, l:</translation>
    </message>
    <message>
        <source>Число порций:</source>
        <translation>Number of portions:</translation>
    </message>
    <message>
        <source>Допуск показаний, ± ед:</source>
        <translation>Reading tolerance, ± units:</translation>
    </message>
    <message>
        <source>Время успокоения, с:</source>
        <translation>Settling time, s:</translation>
    </message>
    <message>
        <source>Записывать точку автоматически, когда показания успокоятся</source>
        <translation>Take the point automatically once the reading has settled</translation>
    </message>
    <message>
        <source>Заменить текущую таблицу датчика</source>
        <translation>Replace the sensor&apos;s current table</translation>
    </message>
    <message>
        <source>Начать</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Фактически налито всего, л:</source>
        <translation>Actually poured in total, l:</translation>
    </message>
    <message>
        <source>Показания ДУТа, ед:</source>
        <translation>Sensor reading, units:</translation>
    </message>
    <message>
        <source>Налито</source>
        <translation>Poured</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Take</translation>
    </message>
    <message>
        <source>Переделать шаг</source>
        <translation>Redo step</translation>
    </message>
    <message>
        <source>К проверке</source>
        <translation>To review</translation>
    </message>
    <message>
        <source>Объём, л</source>
        <translation>Volume, l</translation>
    </message>
    <message>
        <source>Показания ДУТа, ед</source>
        <translation>Sensor reading, units</translation>
    </message>
    <message>
        <source>Удалить точку</source>
        <translation>Remove point</translation>
    </message>
    <message>
        <source>Сохранить CSV…</source>
        <translation>Save CSV…</translation>
    </message>
    <message>
        <source>Записать в датчик</source>
        <translation>Write to sensor</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>%1 л — %2 ед</source>
        <translation>%1 l — %2 units</translation>
    </message>
    <message>
        <source>%1 ед — %2 л</source>
        <translation>%1 units — %2 l</translation>
    </message>
    <message>
        <source>Тарировка: %1</source>
        <translation>Pouring calibration: %1</translation>
    </message>
    <message>
        <source>Показания, ед</source>
        <translation>Reading, units</translation>
    </message>
    <message>
        <source>Такой план не помещается в датчик: не больше %1 точек вместе с точкой пустого бака</source>
        <translation>This plan does not fit the sensor: at most %1 points, the empty tank&apos;s point included</translation>
    </message>
    <message>
        <source>Порций: %1, точек в таблице: %2 (датчик хранит до %3). Первая порция — %4 л.</source>
        <translation>Portions: %1, points in the table: %2 (the sensor holds up to %3). First portion: %4 l.</translation>
    </message>
    <message>
        <source>Файл незавершённой тарировки не принят: %1</source>
        <translation>The file of an unfinished calibration was not accepted: %1</translation>
    </message>
    <message>
        <source>Для датчика %1 есть незавершённая тарировка: взято точек %2 из %3. Продолжить её?</source>
        <translation>Sensor %1 has an unfinished calibration: %2 of %3 points taken. Continue it?</translation>
    </message>
    <message>
        <source>Незавершённая тарировка будет заменена новой, когда будет взята первая точка</source>
        <translation>The unfinished calibration will be replaced by the new one when its first point is taken</translation>
    </message>
    <message>
        <source>Шаг %1 из %2</source>
        <translation>Step %1 of %2</translation>
    </message>
    <message>
        <source>Бак пуст: дождитесь, пока показания успокоятся</source>
        <translation>The tank is empty: wait until the reading settles</translation>
    </message>
    <message>
        <source>Налейте следующую порцию, чтобы всего было налито %1 л, и нажмите «Налито»</source>
        <translation>Pour the next portion so that %1 l have been poured in total, then press &quot;Poured&quot;</translation>
    </message>
    <message>
        <source>Налито %1 л: ждём, пока топливо успокоится</source>
        <translation>%1 l poured: waiting for the fuel to settle</translation>
    </message>
    <message>
        <source>Показания успокоились</source>
        <translation>The reading has settled</translation>
    </message>
    <message>
        <source>Показания держатся в пределах ±%1 ед: %2 из %3 с</source>
        <translation>The reading stays within ±%1 units: %2 of %3 s</translation>
    </message>
    <message>
        <source>Точки не удалось сохранить в файл: %1</source>
        <translation>The points could not be saved to a file: %1</translation>
    </message>
    <message>
        <source>Значение должно быть целым числом от 0 до %1</source>
        <translation>The value must be a whole number from 0 to %1</translation>
    </message>
    <message>
        <source>Замечаний нет</source>
        <translation>No remarks</translation>
    </message>
    <message>
        <source>Точки записаны в файл %1</source>
        <translation>Points written to the file %1</translation>
    </message>
    <message>
        <source>Таблица датчика ещё не прочитана, записать нельзя</source>
        <translation>The sensor&apos;s table has not been read yet; nothing can be written</translation>
    </message>
    <message>
        <source>Датчик хранит не больше %1 записей, а таблица получилась из %2</source>
        <translation>The sensor holds at most %1 records, but the table has %2</translation>
    </message>
    <message>
        <source>Таблица записывается в датчик…</source>
        <translation>Writing the table to the sensor…</translation>
    </message>
    <message>
        <source>команды не отправлены</source>
        <translation>the commands were not sent</translation>
    </message>
    <message>
        <source>Датчик хранит ровно эти точки (%1).</source>
        <translation>The sensor now holds exactly these points (%1).</translation>
    </message>
    <message>
        <source>Таблица, прочитанная из датчика, отличается от записанной.</source>
        <translation>The table read from the sensor differs from the one written.</translation>
    </message>
    <message>
        <source>Нет точек: %1</source>
        <translation>Missing points: %1</translation>
    </message>
    <message>
        <source>Лишние точки: %1</source>
        <translation>Extra points: %1</translation>
    </message>
    <message>
        <source>Точки сохранены, тарировку можно открыть снова и повторить запись.</source>
        <translation>The points are kept; open the calibration again to repeat the write.</translation>
    </message>
    <message>
        <source>Запись таблицы не завершена: %1. Точки сохранены, тарировку можно открыть снова и повторить запись.</source>
        <translation>The table write did not complete: %1. The points are kept; open the calibration again to repeat the write.</translation>
    </message>
    <message>
        <source>Связь с датчиком потеряна во время записи: проверьте его таблицу. Точки сохранены.</source>
        <translation>The link to the sensor was lost during the write: check its table. The points are kept.</translation>
    </message>
    <message>
        <source>Связь с датчиком потеряна. В датчик ничего не записано.</source>
        <translation>The link to the sensor was lost. Nothing was written to the sensor.</translation>
    </message>
    <message>
        <source>Связь с датчиком потеряна. В датчик ничего не записано; взятые точки сохранены и будут предложены при следующем открытии тарировки.</source>
        <translation>The link to the sensor was lost. Nothing was written to the sensor; the points taken are kept and will be offered the next time the calibration is opened.</translation>
    </message>
    <message>
        <source>Показания не отличаются от предыдущей точки: долейте порцию или нажмите «Записать»</source>
        <translation>The reading is the same as at the previous point: pour the portion or press &quot;Take&quot;</translation>
    </message>
    <message>
        <source>Датчик хранит ровно эти точки (%1) и свои прежние записи (%2).</source>
        <translation>The sensor now holds exactly these points (%1) and its earlier records (%2).</translation>
    </message>
</context>
<context>
    <name>SerialSetupDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Параметры последовательного порта</source>
        <translation>Serial port settings</translation>
    </message>
    <message>
        <source>Наименование порта:</source>
        <translation>Port name:</translation>
    </message>
    <message>
        <source>Скорость порта:</source>
        <translation>Port speed:</translation>
    </message>
    <message>
        <source>Идентификатор датчика:</source>
        <translation>Sensor ID:</translation>
    </message>
</context>
<context>
    <name>ServiceJournal</name>
    <message>
        <source>Очередь журнала переполнена, новые записи не сохраняются</source>
        <translation>The journal queue is full, new entries are not kept</translation>
    </message>
</context>
<context>
    <name>ZMBLEBaseDevice485</name>
    <message>
        <source>Имя</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Уровень топлива</source>
        <translation>Fuel level</translation>
    </message>
    <message>
        <source>Частота генератора</source>
        <translation>Generator frequency</translation>
    </message>
    <message>
        <source>Температура</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Батарея, %</source>
        <translation>Battery, %</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Привязать датчик</source>
        <translation>Bind sensor</translation>
    </message>
    <message>
        <source>Отвязать датчик</source>
        <translation>Unbind sensor</translation>
    </message>
    <message>
        <source>Ответ станции на привязку датчика %1 к адресу %2, статус: %3</source>
        <translation>Station answer to binding sensor %1 to address %2, status: %3</translation>
    </message>
    <message>
        <source>Ответ станции на отвязку датчика %1 от адреса %2, статус: %3</source>
        <translation>Station answer to unbinding sensor %1 from address %2, status: %3</translation>
    </message>
    <message>
        <source>Ответ станции на запись параметра %1, статус: %2</source>
        <translation>Station answer to writing parameter %1, status: %2</translation>
    </message>
</context>
<context>
    <name>ZMBLEDevice</name>
    <message>
        <source>Установка связи... MAC: %1; device_type: %2; address_type: %3</source>
        <translation>Connecting... MAC: %1; device_type: %2; address_type: %3</translation>
    </message>
    <message>
        <source>Отправка команды: %1</source>
        <translation>Sending command: %1</translation>
    </message>
    <message>
        <source>Таймаут ожидания выполнения команды</source>
        <translation>Timed out waiting for the command to complete</translation>
    </message>
    <message>
        <source>Соединение прервано</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <source>Соединение установлено</source>
        <translation>Connection established</translation>
    </message>
    <message>
        <source>Соединение не установлено</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>Предидущая команда не выполнена</source>
        <translation>The previous command has not completed</translation>
    </message>
    <message>
        <source>Команда выполнена успешно. Длина данных: %1; тип данных: %2 данные: %3</source>
        <translation>Command completed. Data length: %1; data type: %2 data: %3</translation>
    </message>
</context>
<context>
    <name>ZMBLEDeviceForm</name>
    <message>
        <source>Имя</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Уровень топлива</source>
        <translation>Fuel level</translation>
    </message>
    <message>
        <source>Частота генератора</source>
        <translation>Generator frequency</translation>
    </message>
    <message>
        <source>Температура</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Батарея, %</source>
        <translation>Battery, %</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Установить связь</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Разорвать связь</source>
        <translation>Disconnect</translation>
    </message>
</context>
<context>
    <name>ZMCANDevice</name>
    <message>
        <source>Кадров без ответа: %1</source>
        <translation>Frames not answered: %1</translation>
    </message>
</context>
<context>
    <name>ZMCANDeviceForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Test CAN</source>
        <translation>Test CAN</translation>
    </message>
</context>
<context>
    <name>ZMConfigDevice</name>
    <message>
        <source>Адаптер не ответил на запрос параметра %1. Сохранение не завершено.</source>
        <translation>The adapter did not answer the request for parameter %1. Saving is not complete.</translation>
    </message>
    <message>
        <source>Адаптер не ответил на запрос параметра %1. Показаны прочитанные значения, сохранение недоступно.</source>
        <translation>The adapter did not answer the request for parameter %1. The values read so far are shown; saving is not available.</translation>
    </message>
    <message>
        <source>Данные сохранены</source>
        <translation>Data saved</translation>
    </message>
    <message>
        <source>Сохранение данных</source>
        <translation>Saving data</translation>
    </message>
    <message>
        <source>Сохранить данные?</source>
        <translation>Save the data?</translation>
    </message>
    <message>
        <source>Открыть файл</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Обновление прошивки завершено</source>
        <translation>Firmware update finished</translation>
    </message>
    <message>
        <source>Обновление прошивки адаптера не выполнено. Подробности в журнале debug.log.</source>
        <translation>The adapter firmware update failed. See debug.log for details.</translation>
    </message>
</context>
<context>
    <name>ZMConfigDeviceForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Скорость CAN:</source>
        <translation>CAN speed:</translation>
    </message>
    <message>
        <source>Скорость RS485:</source>
        <translation>RS485 speed:</translation>
    </message>
    <message>
        <source>Скорость RS232:</source>
        <translation>RS232 speed:</translation>
    </message>
    <message>
        <source>Сохранить...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>Обновить прошивку</source>
        <translation>Update firmware</translation>
    </message>
    <message>
        <source>Обновление прошивки:</source>
        <translation>Firmware update:</translation>
    </message>
</context>
<context>
    <name>ZMConfigTool</name>
    <message>
        <source>Конфигуратор</source>
        <translation>Configurator</translation>
    </message>
    <message>
        <source>Добро пожаловать</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>RUS</source>
        <translation>RUS</translation>
    </message>
    <message>
        <source>Cfg</source>
        <translation>Cfg</translation>
    </message>
    <message>
        <source>ENG</source>
        <translation>ENG</translation>
    </message>
    <message>
        <source>Расходомер</source>
        <translation>Flow meter</translation>
    </message>
    <message>
        <source>ДУТ / LLS</source>
        <translation>Fuel sensor / LLS</translation>
    </message>
    <message>
        <source>CAN</source>
        <translation>CAN</translation>
    </message>
    <message>
        <source>BLE</source>
        <translation>BLE</translation>
    </message>
    <message>
        <source>BLE base
(RS485)</source>
        <translation>BLE base
(RS485)</translation>
    </message>
    <message>
        <source>ДУТ / LLS
(USB/RS485)</source>
        <translation>Fuel sensor / LLS
(USB/RS485)</translation>
    </message>
    <message>
        <source>RS232 Test</source>
        <translation>RS232 Test</translation>
    </message>
    <message>
        <source>RS485 Test</source>
        <translation>RS485 Test</translation>
    </message>
    <message>
        <source>Информация об адаптере:</source>
        <translation>Adapter information:</translation>
    </message>
    <message>
        <source>Входное напряжение:</source>
        <translation>Input voltage:</translation>
    </message>
    <message>
        <source>Выходное напряжение:</source>
        <translation>Output voltage:</translation>
    </message>
    <message>
        <source>Частота:</source>
        <translation>Frequency:</translation>
    </message>
    <message>
        <source>Счетчик:</source>
        <translation>Counter:</translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation>Firmware version:</translation>
    </message>
    <message>
        <source>Дата прошивки:</source>
        <translation>Firmware date:</translation>
    </message>
    <message>
        <source>Скорось RS232:</source>
        <translation>RS232 speed:</translation>
    </message>
    <message>
        <source>Скорость RS485:</source>
        <translation>RS485 speed:</translation>
    </message>
    <message>
        <source>Скорость CAN:</source>
        <translation>CAN speed:</translation>
    </message>
    <message>
        <source>Нет связи с адаптером</source>
        <translation>No link to the adapter</translation>
    </message>
    <message>
        <source>Адаптер найден, но нет прав на его открытие. Установите правило udev из packaging/70-zm-adapter.rules (см. README).</source>
        <translation>The adapter is present but this user may not open it. Install the udev rule packaging/70-zm-adapter.rules (see README).</translation>
    </message>
    <message>
        <source>Подключение выполнено.</source>
        <translation>Connected.</translation>
    </message>
    <message>
        <source>Подключение выполнено</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source> в</source>
        <translation> V</translation>
    </message>
    <message>
        <source> Гц</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source> ед</source>
        <translation> u</translation>
    </message>
    <message>
        <source>Ошибка подключения</source>
        <translation>Connection error</translation>
    </message>
    <message>
        <source>Адаптер не подключен</source>
        <translation>The adapter is not connected</translation>
    </message>
    <message>
        <source>Функционал не реализован</source>
        <translation>Not implemented</translation>
    </message>
    <message>
        <source>Данный функционал не реализован</source>
        <translation>This function is not implemented</translation>
    </message>
    <message>
        <source>Открыть файл</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Данные ДУТ/LLS</source>
        <translation>Fuel sensor / LLS data</translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>CAN-шина Земарк</source>
        <translation>Zemark CAN bus</translation>
    </message>
    <message>
        <source>Конфигурирование адаптера</source>
        <translation>Adapter configuration</translation>
    </message>
    <message>
        <source>Базовая станция BLE (интерфейс RS485)</source>
        <translation>BLE base station (RS485 interface)</translation>
    </message>
    <message>
        <source>Расходомер Земарк</source>
        <translation>Zemark flow meter</translation>
    </message>
    <message>
        <source>Датчики BLE Земарк</source>
        <translation>Zemark BLE sensors</translation>
    </message>
    <message>
        <source>Демо: нет связи с виртуальным адаптером</source>
        <translation>Demo: no link to the virtual adapter</translation>
    </message>
    <message>
        <source>%1 — Демо</source>
        <translation>%1 — Demo</translation>
    </message>
    <message>
        <source>Демо</source>
        <translation>Demo</translation>
    </message>
    <message>
        <source>Все формы на виртуальном адаптере со смоделированным оборудованием, без настоящего адаптера</source>
        <translation>Every form on a virtual adapter with simulated equipment, without the real adapter</translation>
    </message>
    <message>
        <source>Демо: вместо адаптера работает виртуальный адаптер</source>
        <translation>Demo: a virtual adapter works in place of the adapter</translation>
    </message>
    <message>
        <source>Демо: все значения смоделированы</source>
        <translation>Demo: all values are simulated</translation>
    </message>
</context>
<context>
    <name>ZMDFMDevice</name>
    <message>
        <source>Сетевой адрес</source>
        <translation>Network address</translation>
    </message>
    <message>
        <source>Введите сетевой адрес</source>
        <translation>Enter the network address</translation>
    </message>
    <message>
        <source>Коэффициент расхода</source>
        <translation>Flow coefficient</translation>
    </message>
    <message>
        <source>Введите коэффциент расхода, имп./литр</source>
        <translation>Enter the flow coefficient, pulses/litre</translation>
    </message>
    <message>
        <source>Открыть файл</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Обновление прошивки не выполнено: %1</source>
        <translation>Firmware update failed: %1</translation>
    </message>
    <message>
        <source>Обновление прошивки завершено</source>
        <translation>Firmware update finished</translation>
    </message>
    <message>
        <source>Расходомер может потребовать повторной загрузки прошивки.</source>
        <translation>The flow meter may need its firmware loaded again.</translation>
    </message>
</context>
<context>
    <name>ZMDFMDeviceForm</name>
    <message>
        <source> Текущие данные </source>
        <translation> Current data </translation>
    </message>
    <message>
        <source> Текущий расход, ед</source>
        <translation> Current consumption, units</translation>
    </message>
    <message>
        <source>Текущий расход, л </source>
        <translation>Current consumption, l </translation>
    </message>
    <message>
        <source>Ошибочные обороты / саботаж:</source>
        <translation>Wrong turns / sabotage:</translation>
    </message>
    <message>
        <source>Счетчик канал 1:</source>
        <translation>Counter, channel 1:</translation>
    </message>
    <message>
        <source>Счетчик канал 2:</source>
        <translation>Counter, channel 2:</translation>
    </message>
    <message>
        <source>Счетчик канал 3:</source>
        <translation>Counter, channel 3:</translation>
    </message>
    <message>
        <source>Мгновенный расход, л/ч</source>
        <translation>Momentary flow, l/h</translation>
    </message>
    <message>
        <source>Температура внешняя, C</source>
        <translation>External temperature, C</translation>
    </message>
    <message>
        <source>Температура - процессор, С</source>
        <translation>Temperature - processor, C</translation>
    </message>
    <message>
        <source>Значения АЦП, катал 1:</source>
        <translation>ADC values, channel 1:</translation>
    </message>
    <message>
        <source>Значения АЦП, катал 2:</source>
        <translation>ADC values, channel 2:</translation>
    </message>
    <message>
        <source>Значения АЦП, канал 3:</source>
        <translation>ADC values, channel 3:</translation>
    </message>
    <message>
        <source> Настройки </source>
        <translation> Settings </translation>
    </message>
    <message>
        <source>Сетевой адрес</source>
        <translation>Network address</translation>
    </message>
    <message>
        <source>Установить</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Коэффициент расхода, имп/литр</source>
        <translation>Flow coefficient, pulses/litre</translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation>Firmware version:</translation>
    </message>
    <message>
        <source>Обновить прошивку</source>
        <translation>Update firmware</translation>
    </message>
    <message>
        <source>Загрузить прошивку</source>
        <translation>Load firmware</translation>
    </message>
</context>
<context>
    <name>ZMLLSDevice</name>
    <message>
        <source>Новый датчик</source>
        <translation>New sensor</translation>
    </message>
    <message>
        <source>Датчик (%1)</source>
        <translation>Sensor (%1)</translation>
    </message>
    <message>
        <source>Ошибка отправки команды</source>
        <translation>Command send error</translation>
    </message>
    <message>
        <source>Ошибка отправки команды на датчик %1</source>
        <translation>Could not send the command to sensor %1</translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Обновление прошивки завершено</source>
        <translation>Firmware update finished</translation>
    </message>
    <message>
        <source>Обновление прошивки не выполнено: %1</source>
        <translation>Firmware update failed: %1</translation>
    </message>
    <message>
        <source>Нельзя отменить</source>
        <translation>Cannot be cancelled</translation>
    </message>
    <message>
        <source>Датчик может потребовать повторной загрузки прошивки.</source>
        <translation>The sensor may need its firmware loaded again.</translation>
    </message>
</context>
<context>
    <name>ZMLLSDeviceForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>ZMLLSNewSensorDialog</name>
    <message>
        <source>Новый датчик</source>
        <translation>New sensor</translation>
    </message>
    <message>
        <source>Номер датчика (hex, dec):</source>
        <translation>Sensor number (hex, dec):</translation>
    </message>
    <message>
        <source>Название датчика:</source>
        <translation>Sensor name:</translation>
    </message>
    <message>
        <source> Интерфейс </source>
        <translation> Interface </translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Неправильный номер датчика (должен быть 100 или 0x22</source>
        <translation>Invalid sensor number (must be like 100 or 0x22)</translation>
    </message>
    <message>
        <source>Номер датчика должен находится в промежутке от 0 до 255</source>
        <translation>The sensor number must be between 0 and 255</translation>
    </message>
</context>
<context>
    <name>t_ble_base_data_rec</name>
    <message>
        <source>ЗМД</source>
        <translation>ZMD</translation>
    </message>
    <message>
        <source>ЭСКОРТ</source>
        <translation>ESCORT</translation>
    </message>
</context>
<context>
    <name>t_calibration_csv</name>
    <message>
        <source>Строка %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>Файл слишком большой для калибровочной таблицы</source>
        <translation>The file is too large for a calibration table</translation>
    </message>
    <message>
        <source>ожидаются два значения (показания и объем) через &quot;;&quot; или &quot;,&quot;</source>
        <translation>two values (reading and volume) separated by &quot;;&quot; or &quot;,&quot; are expected</translation>
    </message>
    <message>
        <source>показания &quot;%1&quot; не целое число от 0 до %2</source>
        <translation>reading &quot;%1&quot; is not a whole number from 0 to %2</translation>
    </message>
    <message>
        <source>объем &quot;%1&quot; не целое число от 0 до %2</source>
        <translation>volume &quot;%1&quot; is not a whole number from 0 to %2</translation>
    </message>
    <message>
        <source>показания %1 уже есть в строке %2</source>
        <translation>reading %1 is already on line %2</translation>
    </message>
    <message>
        <source>в таблице не может быть больше %1 строк</source>
        <translation>the table cannot have more than %1 rows</translation>
    </message>
    <message>
        <source>В файле нет строк калибровочной таблицы</source>
        <translation>The file has no calibration table rows</translation>
    </message>
    <message>
        <source>№%1 (%2)</source>
        <translation>#%1 (%2)</translation>
    </message>
    <message>
        <source>Будут удалены записи: %1</source>
        <translation>Records to be removed: %1</translation>
    </message>
    <message>
        <source>Будут добавлены записи: %1</source>
        <translation>Records to be added: %1</translation>
    </message>
    <message>
        <source>Записать калибровочную таблицу в датчик?</source>
        <translation>Write the calibration table to the sensor?</translation>
    </message>
</context>
<context>
    <name>t_ct_file_dialogs</name>
    <message>
        <source>Экспорт калибровочной таблицы</source>
        <translation>Export calibration table</translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>Экспорт CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Импорт калибровочной таблицы</source>
        <translation>Import calibration table</translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Импорт CSV</source>
        <translation>Import CSV</translation>
    </message>
    <message>
        <source>Файл %1 не принят, в датчик ничего не записано.
%2</source>
        <translation>File %1 was not accepted, nothing was written to the sensor.
%2</translation>
    </message>
    <message>
        <source>Таблица в файле совпадает с таблицей датчика</source>
        <translation>The table in the file matches the sensor&apos;s table</translation>
    </message>
    <message>
        <source>Калибровочная таблица датчика изменилась, в датчик ничего не записано</source>
        <translation>The sensor&apos;s calibration table has changed, nothing was written to the sensor</translation>
    </message>
</context>
<context>
    <name>t_fw_file</name>
    <message>
        <source>Файл прошивки отсутствует.</source>
        <translation>The firmware file is missing.</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл прошивки.</source>
        <translation>Could not read the firmware file.</translation>
    </message>
    <message>
        <source>Файл прошивки пуст.</source>
        <translation>The firmware file is empty.</translation>
    </message>
    <message>
        <source>Файл прошивки слишком короткий: %1 байт, меньше заголовка (%2 байт).</source>
        <translation>The firmware file is too short: %1 bytes, less than its header (%2 bytes).</translation>
    </message>
    <message>
        <source>Файл прошивки слишком большой: %1 байт, допустимо не более %2 байт.</source>
        <translation>The firmware file is too large: %1 bytes; at most %2 bytes are allowed.</translation>
    </message>
</context>
<context>
    <name>t_lls_profile</name>
    <message>
        <source>Файл слишком большой для профиля датчика</source>
        <translation>The file is too large for a sensor profile</translation>
    </message>
    <message>
        <source>Файл не является профилем датчика: %1 (символ %2)</source>
        <translation>The file is not a sensor profile: %1 (character %2)</translation>
    </message>
    <message>
        <source>Файл не является профилем датчика: ожидается объект JSON</source>
        <translation>The file is not a sensor profile: a JSON object is expected</translation>
    </message>
    <message>
        <source>%1 = %2 (допустимо %3..%4)</source>
        <translation>%1 = %2 (allowed %3..%4)</translation>
    </message>
    <message>
        <source>%1 = %2 (датчик не принимает этот параметр)</source>
        <translation>%1 = %2 (the sensor does not take this parameter)</translation>
    </message>
    <message>
        <source>Неизвестные параметры: %1</source>
        <translation>Unknown parameters: %1</translation>
    </message>
    <message>
        <source>Недопустимые значения: %1</source>
        <translation>Invalid values: %1</translation>
    </message>
    <message>
        <source>В профиле нет ни одного параметра</source>
        <translation>The profile holds no parameters</translation>
    </message>
    <message>
        <source>Будут изменены параметры:</source>
        <translation>Parameters to be changed:</translation>
    </message>
    <message>
        <source>Записать профиль в датчик?</source>
        <translation>Write the profile to the sensor?</translation>
    </message>
</context>
<context>
    <name>t_pouring_plan</name>
    <message>
        <source>Для таблицы нужны хотя бы две точки</source>
        <translation>A table needs at least two points</translation>
    </message>
    <message>
        <source>Точка %1: значения должны быть от 0 до %2</source>
        <translation>Point %1: values must be from 0 to %2</translation>
    </message>
    <message>
        <source>Точка %1: показание %2 уже есть в таблице, датчик хранит одну запись на показание</source>
        <translation>Point %1: the reading %2 is already in the table; the sensor keeps one record per reading</translation>
    </message>
    <message>
        <source>Точка %1: объём %2 л не больше, чем в предыдущей точке (%3 л)</source>
        <translation>Point %1: the volume %2 l is not above the previous point&apos;s (%3 l)</translation>
    </message>
    <message>
        <source>Точка %1: показание %2 ед при %3 л не выше, чем %4 ед при %5 л</source>
        <translation>Point %1: the reading %2 units at %3 l is not above %4 units at %5 l</translation>
    </message>
    <message>
        <source>Шаг %1 (%2–%3 л): показание растёт на %4 ед/л, намного быстрее, чем на соседних шагах</source>
        <translation>Step %1 (%2–%3 l): the reading rises by %4 units/l, much faster than in the neighbouring steps</translation>
    </message>
</context>
<context>
    <name>t_pouring_session</name>
    <message>
        <source>файл слишком велик</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>файл повреждён</source>
        <translation>the file is damaged</translation>
    </message>
    <message>
        <source>неизвестная версия файла</source>
        <translation>unknown file version</translation>
    </message>
    <message>
        <source>неверные параметры тарировки</source>
        <translation>invalid calibration settings</translation>
    </message>
    <message>
        <source>план тарировки не подходит для этого датчика</source>
        <translation>the calibration plan does not suit this sensor</translation>
    </message>
    <message>
        <source>точек больше, чем шагов</source>
        <translation>more points than steps</translation>
    </message>
    <message>
        <source>неверная точка в файле</source>
        <translation>invalid point in the file</translation>
    </message>
</context>
<context>
    <name>zm::FwSender</name>
    <message>
        <source>Файл прошивки пуст.</source>
        <translation>The firmware file is empty.</translation>
    </message>
    <message>
        <source>Файл прошивки слишком короткий: %1 байт, меньше заголовка (%2 байт).</source>
        <translation>The firmware file is too short: %1 bytes, less than its header (%2 bytes).</translation>
    </message>
    <message>
        <source>Файл не является образом прошивки (неверная сигнатура).</source>
        <translation>The file is not a firmware image (wrong signature).</translation>
    </message>
    <message>
        <source>Связь прервалась при передаче данных (смещение %1).</source>
        <translation>The link failed while sending data (offset %1).</translation>
    </message>
</context>
<context>
    <name>zm::ezcadbridge</name>
    <message>
        <source>Поле &quot;%1&quot; ответа сервера трекеров длиннее %2 символов: данные не переданы в EzCad</source>
        <translation>Field &quot;%1&quot; of the tracker server&apos;s reply is longer than %2 characters: nothing was passed to EzCad</translation>
    </message>
    <message>
        <source>Поле &quot;%1&quot; ответа сервера трекеров содержит управляющие символы: данные не переданы в EzCad</source>
        <translation>Field &quot;%1&quot; of the tracker server&apos;s reply holds control characters: nothing was passed to EzCad</translation>
    </message>
</context>
<context>
    <name>zm::userfiles</name>
    <message>
        <source>Не удалось открыть файл %1: %2</source>
        <translation>Could not open file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation>Could not write file %1: %2</translation>
    </message>
</context>
</TS>
