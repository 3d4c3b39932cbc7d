<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="ru_RU">
<context>
    <name>ZMConfigTool</name>
    <message>
        <source>Конфигуратор</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добро пожаловать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RUS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cfg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ENG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Расходомер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ / LLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CAN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BLE base
(RS485)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ / LLS
(USB/RS485)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RS232 Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RS485 Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Информация об адаптере:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Входное напряжение:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выходное напряжение:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Частота:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Счетчик:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Дата прошивки:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорось RS232:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорость RS485:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорость CAN:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет связи с адаптером</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адаптер найден, но нет прав на его открытие. Установите правило udev из packaging/99-zm-adapter.rules (см. README).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Подключение выполнено.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Подключение выполнено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> в</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Гц</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ед</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка подключения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адаптер не подключен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Функционал не реализован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Данный функционал не реализован</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
