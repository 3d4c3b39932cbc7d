<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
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
    <name>LLSProtocol</name>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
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
        <source>Адаптер найден, но нет прав на его открытие. Установите правило udev из packaging/99-zm-adapter.rules (см. README).</source>
        <translation>The adapter is present but this user may not open it. Install the udev rule packaging/99-zm-adapter.rules (see README).</translation>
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
        <source>Обновление прошивки</source>
        <translation>Firmware update</translation>
    </message>
</context>
</TS>