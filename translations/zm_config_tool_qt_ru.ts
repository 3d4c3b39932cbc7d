<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="ru_RU">
<context>
    <name>BLECommandDialog</name>
    <message>
        <source>Параметры BLE ДУТа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Данные ДУТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Произвольная команда:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выполнить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Длина ДУТ:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Частота при минимальном уровне:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Частота при максимальном уровне:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания при минимальном уровне:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания при максимальном уровне:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Эмуляция ЭСКОРТ:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Номер ЭСКОРТ:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Коэффициент фильтрации (0-30):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 — фильтрация выключена; 1-30 — число усредняемых или фильтруемых отсчётов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Тип фильтра:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Усреднение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Медианный</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Коэффициент термокомпенсации:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Для метода 1 рекомендуемое значение 735, для метода 2 — от 300 до 550 (оптимально 337)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Метод термокоменсации:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Метод 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Метод 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Время работы с момента включения:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Аппаратная версия:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Откалибровать пустой</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Откалибровать полный</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Откалибровать авто</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить настройки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отменить изменения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Задать пароли</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменить пароли</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Текущие данные </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уровень:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Период:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Частота:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Темп-ра:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Батарея:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновить данные</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Тип</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уровень</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Частота</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Температура</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Батарея</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Время обновления</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Привязать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отвязать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорость RS485:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Использовать порт RS232:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорость RS232:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровка пустого уровня</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите значение пустого уровня:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровка полного уровня</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите значение полного уровня:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Автоматическая калибровка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите значение полного уровня (л):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выполняем команду %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ввести пароли</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменение паролей</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменить пароли (пустое поле оставляет пароль без изменений)?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровочная таблица записана в файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровочная таблица изменилась, запись №%1 не удалена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Датчика %1 больше нет в списке, команда не отправлена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Тарировка…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Построить калибровочную таблицу бака по доливам</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BLECommands</name>
    <message>
        <source>Команда длиннее %1 символов и не отправлена: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BLEReply</name>
    <message>
        <source>ДУТ ОТКАЛИБРОВАН на пустой уровень</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ ОТКАЛИБРОВАН на полный уровень</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ НЕ ОТКАЛИБРОВАН на полный уровень</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установлен флаг ошибки ДУТа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровочная таблица, часть %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Получены данные датчиков. индекс: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пропускаем нечетный индекс %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Данные датчиков. Часть %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка пароля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неправильный пароль. Проверьте пароли и попробуйте еще раз</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка прав доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка прав доступа. Проверьте мастер-пароль и попробуйте еще раз</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BlePouringTarget</name>
    <message>
        <source>датчик не ответил на команду</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>команда не отправлена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>датчик отказал в команде</source>
        <translation type="unfinished"></translation>
    </message>
</context>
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
    <name>CalibrationPanel</name>
    <message>
        <source>Калибровочная таблица:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания ДУТа, ед</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Объем, л</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Экспорт CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Импорт CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаление записи калибровочной таблицы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить запись №%1 в калибровочной таблице?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DUTLLSOnUSBRS485Adapter</name>
    <message>
        <source>Конфигурирование ДУТ/LLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть порт %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EzCadServer</name>
    <message>
        <source>Запрос EzCad отброшен: %1 байт, больше %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран датчик для печати данных</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Маркировка трекеров в состоянии ПРОИЗВОДСТО не поддерживается </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка при обработке номера трекера: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запрос ждёт уже начатого запроса данных трекера %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запрос EzCad отброшен: данных трекеров уже ждут %1 запросов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан адрес сервера данных трекеров: укажите его в файле %1, группа [Laser], ключ tracker_url (например, http://tracker.example:8080)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес сервера данных трекеров &quot;%1&quot; (файл %2, группа [Laser], ключ tracker_url) не подходит: нужен адрес вида http://сервер:порт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сервер данных трекеров не ответил за %1 с</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ответ сервера данных трекеров длиннее %1 байт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запрошенные данные и сохраненные данные не соответствуют друг другу</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JournalHost</name>
    <message>
        <source>Техник:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>фамилия</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Журнал</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JournalText</name>
    <message>
        <source>статус %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сетевой адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Коэффициент расхода</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>прибор сохранил значение %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ LLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BLE-устройство</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Базовая станция BLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Расходомер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адаптер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись параметра</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровка пустого</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровка полного</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Автокалибровка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Смена сетевого адреса или скорости</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Смена ПИН-кода</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Смена пароля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Привязка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отвязка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение настроек</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Команда</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>выполнено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>отклонено устройством</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Время</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Техник</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Рабочее место</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Идентификатор</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сведения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действие</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Было</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Стало</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Результат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Подробности</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Код записи</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Паспорт устройства</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройки прочитаны</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не прочитаны</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет данных</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Значение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Объём, л</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>История</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет записей</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ПИН-код не принят</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>датчик сохранил значение %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль сервера журнала в файле настроек не используется: удалите его оттуда и задайте в переменной окружения PGPASSWORD (или в переменной, названной в [Journal] password_env) либо в файле ~/.pgpass.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес сервера журнала не распознан (ожидается postgresql://user@host/db): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет драйвера SQLite (пакет libqt5sql5-sqlite)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл журнала %1 создан более новой версией программы (схема %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>схема журнала не обновлена: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>нет драйвера PostgreSQL (пакет libqt5sql5-psql)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>база журнала на сервере создана более новой версией программы (схема %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сервер журнала %1 недоступен, записи ждут в локальном файле: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сервер журнала %1 снова доступен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка файла журнала %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл журнала снова доступен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись калибровочной таблицы добавлена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись калибровочной таблицы удалена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровочная таблица</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не выполнено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ответ потерян; таблица, прочитанная после, показывает изменение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ответ потерян; выполнена ли команда, неизвестно</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JournalWindow</name>
    <message>
        <source>Журнал</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Устройство: номер, MAC, адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Техник</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>За период</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Экспорт CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Паспорт (PDF)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Все действия</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Время</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Идентификатор</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сведения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действие</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Было</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Стало</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Результат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Подробности</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показаны последние %1 записей: уточните фильтр</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Записей: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Экспорт журнала</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Журнал записан в файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Паспорт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выберите запись об устройстве</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Паспорт записан в файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Журнал — Демо</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LLSLiveChart</name>
    <message>
        <source>с</source>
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
    <name>LLSPouringTarget</name>
    <message>
        <source>ДУТ с адресом %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>таблица не прочитана</source>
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
    <name>LLSTab</name>
    <message>
        <source> Параметры датчика </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Длина датчика, мм:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Частота пустого ДУТ, Гц</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Частота полного ДУТ, Гц</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N мин</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N макс</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Усреднение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Медианный</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Интервал усреднения, сек:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Термокомпенсация</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Метод 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Метод 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Температруный коэффициент %/C:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выходная частота при мин. уровне, Гц</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выходная частота при макс. уровне, Гц</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Датчик не откалиброван на пустой</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Датчик не откалиброван на полный</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пустой</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Полный</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Автоматическая калибровка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить
настройки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отменить
изменения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление ПО</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сетевые настройки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменить пароль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Текущие данные </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Информационные сообщения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка получения данных от датчика %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Получены данные от датчика с номером %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка ПИН-кода</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ ОТКАЛИБРОВАН на пустой уровень</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ НЕ ОТКАЛИБРОВАН на пустой уровень</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ ОТКАЛИБРОВАН на полный уровень</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ДУТ НЕ ОТКАЛИБРОВАН на полный уровень</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установлен флаг ошибки ДУТа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Невозможно сохранить параметр %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Информация</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Данные не изменены</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в параметрах</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в параметре: %1. Установить значение по-умолчанию?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровка пустого уровня</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите значение пустого уровня:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровка полного уровня</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите значение полного уровня:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Автоматическая калибровка от 0 до полного уровня</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка ввода сетевого адреса</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сетевой адрес и скорость порта</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменить сетевой адрес и (или) скорость порта</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открыть файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bin files (*.bin)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновить прошивку?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Применить профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровочная таблица записана в файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл %1 не принят, в датчик ничего не записано.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профили датчика (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль датчика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль датчика записан в файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профили датчика (*.json);;Все файлы (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройки датчика уже совпадают с профилем</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройки датчика изменились, в датчик ничего не записано</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровочная таблица изменилась, запись №%1 не удалена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Тарировка…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Построить калибровочную таблицу бака по доливам</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Пароль пользователя:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Мастер пароль:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показать пароли</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Использовать по-умолчанию</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль может содержать только латинские буквы, цифры и печатные знаки ASCII, кроме запятой</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PeerTable</name>
    <message>
        <source>Привязка датчика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите адрес (1-254):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка датчика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Данный датчик не привязан к адресу</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отвязка датчика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отвязать датчик %1 от адреса %2?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PouringWizard</name>
    <message>
        <source>Тарировка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Объём бака, л:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Порция, л:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Число порций:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Допуск показаний, ± ед:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Время успокоения, с:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Записывать точку автоматически, когда показания успокоятся</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Заменить текущую таблицу датчика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Начать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Фактически налито всего, л:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания ДУТа, ед:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Налито</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Записать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переделать шаг</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>К проверке</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Объём, л</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания ДУТа, ед</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить точку</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить CSV…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Записать в датчик</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 л — %2 ед</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 ед — %2 л</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Тарировка: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания, ед</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Такой план не помещается в датчик: не больше %1 точек вместе с точкой пустого бака</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Порций: %1, точек в таблице: %2 (датчик хранит до %3). Первая порция — %4 л.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл незавершённой тарировки не принят: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Для датчика %1 есть незавершённая тарировка: взято точек %2 из %3. Продолжить её?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Незавершённая тарировка будет заменена новой, когда будет взята первая точка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Шаг %1 из %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Бак пуст: дождитесь, пока показания успокоятся</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Налейте следующую порцию, чтобы всего было налито %1 л, и нажмите «Налито»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Налито %1 л: ждём, пока топливо успокоится</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания успокоились</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания держатся в пределах ±%1 ед: %2 из %3 с</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Точки не удалось сохранить в файл: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Значение должно быть целым числом от 0 до %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Замечаний нет</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Точки записаны в файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Таблица датчика ещё не прочитана, записать нельзя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Датчик хранит не больше %1 записей, а таблица получилась из %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Таблица записывается в датчик…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>команды не отправлены</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Датчик хранит ровно эти точки (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Таблица, прочитанная из датчика, отличается от записанной.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет точек: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Лишние точки: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Точки сохранены, тарировку можно открыть снова и повторить запись.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись таблицы не завершена: %1. Точки сохранены, тарировку можно открыть снова и повторить запись.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Связь с датчиком потеряна во время записи: проверьте его таблицу. Точки сохранены.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Связь с датчиком потеряна. В датчик ничего не записано.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Связь с датчиком потеряна. В датчик ничего не записано; взятые точки сохранены и будут предложены при следующем открытии тарировки.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Показания не отличаются от предыдущей точки: долейте порцию или нажмите «Записать»</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Датчик хранит ровно эти точки (%1) и свои прежние записи (%2).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialSetupDialog</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Параметры последовательного порта</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Наименование порта:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорость порта:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Идентификатор датчика:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceJournal</name>
    <message>
        <source>Очередь журнала переполнена, новые записи не сохраняются</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMBLEBaseDevice485</name>
    <message>
        <source>Имя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уровень топлива</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Частота генератора</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Температура</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Батарея, %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Привязать датчик</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отвязать датчик</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ответ станции на привязку датчика %1 к адресу %2, статус: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ответ станции на отвязку датчика %1 от адреса %2, статус: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ответ станции на запись параметра %1, статус: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMBLEDevice</name>
    <message>
        <source>Установка связи... MAC: %1; device_type: %2; address_type: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отправка команды: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Таймаут ожидания выполнения команды</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Соединение прервано</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Соединение установлено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Соединение не установлено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Предидущая команда не выполнена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Команда выполнена успешно. Длина данных: %1; тип данных: %2 данные: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMBLEDeviceForm</name>
    <message>
        <source>Имя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уровень топлива</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Частота генератора</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Температура</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Батарея, %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установить связь</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Разорвать связь</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMCANDevice</name>
    <message>
        <source>Кадров без ответа: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMCANDeviceForm</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test CAN</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMConfigDevice</name>
    <message>
        <source>Адаптер не ответил на запрос параметра %1. Сохранение не завершено.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адаптер не ответил на запрос параметра %1. Показаны прочитанные значения, сохранение недоступно.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Данные сохранены</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение данных</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить данные?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открыть файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки завершено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки адаптера не выполнено. Подробности в журнале debug.log.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMConfigDeviceForm</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорость CAN:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорость RS485:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скорость RS232:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновить прошивку</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки:</source>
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
        <source>Адаптер найден, но нет прав на его открытие. Установите правило udev из packaging/70-zm-adapter.rules (см. README).</source>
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
    <message>
        <source>Данные ДУТ/LLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CAN-шина Земарк</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Конфигурирование адаптера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Базовая станция BLE (интерфейс RS485)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Расходомер Земарк</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Датчики BLE Земарк</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Демо: нет связи с виртуальным адаптером</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 — Демо</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Демо</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Все формы на виртуальном адаптере со смоделированным оборудованием, без настоящего адаптера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Демо: вместо адаптера работает виртуальный адаптер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Демо: все значения смоделированы</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMDFMDevice</name>
    <message>
        <source>Сетевой адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите сетевой адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Коэффициент расхода</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите коэффциент расхода, имп./литр</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открыть файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки не выполнено: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки завершено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Расходомер может потребовать повторной загрузки прошивки.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMDFMDeviceForm</name>
    <message>
        <source> Текущие данные </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Текущий расход, ед</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Текущий расход, л </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибочные обороты / саботаж:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Счетчик канал 1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Счетчик канал 2:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Счетчик канал 3:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Мгновенный расход, л/ч</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Температура внешняя, C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Температура - процессор, С</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Значения АЦП, катал 1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Значения АЦП, катал 2:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Значения АЦП, канал 3:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Настройки </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сетевой адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Коэффициент расхода, имп/литр</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновить прошивку</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Загрузить прошивку</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMLLSDevice</name>
    <message>
        <source>Новый датчик</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Датчик (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка отправки команды</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка отправки команды на датчик %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки завершено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление прошивки не выполнено: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нельзя отменить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Датчик может потребовать повторной загрузки прошивки.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMLLSDeviceForm</name>
    <message>
        <source>Form</source>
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
    <name>t_ble_base_data_rec</name>
    <message>
        <source>ЗМД</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ЭСКОРТ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>t_calibration_csv</name>
    <message>
        <source>Строка %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл слишком большой для калибровочной таблицы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ожидаются два значения (показания и объем) через &quot;;&quot; или &quot;,&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>показания &quot;%1&quot; не целое число от 0 до %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>объем &quot;%1&quot; не целое число от 0 до %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>показания %1 уже есть в строке %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>в таблице не может быть больше %1 строк</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>В файле нет строк калибровочной таблицы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>№%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Будут удалены записи: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Будут добавлены записи: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Записать калибровочную таблицу в датчик?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>t_ct_file_dialogs</name>
    <message>
        <source>Экспорт калибровочной таблицы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Экспорт CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Импорт калибровочной таблицы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv);;Все файлы (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Импорт CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл %1 не принят, в датчик ничего не записано.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Таблица в файле совпадает с таблицей датчика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Калибровочная таблица датчика изменилась, в датчик ничего не записано</source>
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
        <source>Файл прошивки слишком большой: %1 байт, допустимо не более %2 байт.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>t_lls_profile</name>
    <message>
        <source>Файл слишком большой для профиля датчика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл не является профилем датчика: %1 (символ %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл не является профилем датчика: ожидается объект JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 = %2 (допустимо %3..%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 = %2 (датчик не принимает этот параметр)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неизвестные параметры: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недопустимые значения: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>В профиле нет ни одного параметра</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Будут изменены параметры:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Записать профиль в датчик?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>t_pouring_plan</name>
    <message>
        <source>Для таблицы нужны хотя бы две точки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Точка %1: значения должны быть от 0 до %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Точка %1: показание %2 уже есть в таблице, датчик хранит одну запись на показание</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Точка %1: объём %2 л не больше, чем в предыдущей точке (%3 л)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Точка %1: показание %2 ед при %3 л не выше, чем %4 ед при %5 л</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Шаг %1 (%2–%3 л): показание растёт на %4 ед/л, намного быстрее, чем на соседних шагах</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>t_pouring_session</name>
    <message>
        <source>файл слишком велик</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл повреждён</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>неизвестная версия файла</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>неверные параметры тарировки</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>план тарировки не подходит для этого датчика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>точек больше, чем шагов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>неверная точка в файле</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zm::FwSender</name>
    <message>
        <source>Файл прошивки пуст.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл прошивки слишком короткий: %1 байт, меньше заголовка (%2 байт).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл не является образом прошивки (неверная сигнатура).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Связь прервалась при передаче данных (смещение %1).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zm::ezcadbridge</name>
    <message>
        <source>Поле &quot;%1&quot; ответа сервера трекеров длиннее %2 символов: данные не переданы в EzCad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Поле &quot;%1&quot; ответа сервера трекеров содержит управляющие символы: данные не переданы в EzCad</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zm::userfiles</name>
    <message>
        <source>Не удалось открыть файл %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
