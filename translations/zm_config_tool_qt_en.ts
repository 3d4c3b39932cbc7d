<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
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
</context>
</TS>