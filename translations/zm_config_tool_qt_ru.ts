<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="ru_RU">
<context>
    <name>CTValuesInputDialog</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания ДУТ, ед:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уровень топлива, л</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LLSNetworkDialog</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорость порта:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сетевой адрес:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LLSPINDialog</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Текущий ПИН-код:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Новый ПИН-код:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Использовать по-умолчанию</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показать ПИН-код</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LLSProtocol</name>
    <message>
        <source>Ошибка</source>
        <translation type="unfinished"></translation>
    </message>
</context>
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
    <message>
        <source>Открыть файл</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMLLSNewSensorDialog</name>
    <message>
        <source>Новый датчик</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Номер датчика (hex, dec):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Название датчика:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Интерфейс </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неправильный номер датчика (должен быть 100 или 0x22</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Номер датчика должен находится в промежутке от 0 до 255</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>t_fw_file</name>
    <message>
        <source>Файл прошивки отсутствует.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать файл прошивки.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл прошивки пуст.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл прошивки слишком короткий: %1 байт, меньше заголовка (%2 байт).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
