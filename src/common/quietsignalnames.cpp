/*
 * Installs a message handler for the lifetime of each QuietSignalNames, dropping only
 * connectSlotsByName warnings that name a signal of the guarded form. Guards nest: each one
 * remembers the guard active before it and the handler it replaced, and restores both when
 * destroyed. They must therefore end in reverse order of creation.
 */
#include "common/quietsignalnames.h"

#include <QMetaMethod>
#include <QObject>
#include <QString>

namespace zm {
namespace {
QuietSignalNames* current = nullptr;
const QString kPrefix = QStringLiteral("QMetaObject::connectSlotsByName: No matching signal for ");

bool is_own_signal(const QObject* form, const QString& signature) {
    const QMetaObject* mo = form->metaObject();
    // The rest of the warning is the signature; it is normalized before lookup so spacing
    // differences still match. A name the form lacks, or one that is a slot, keeps its warning.
    const int i = mo->indexOfMethod(QMetaObject::normalizedSignature(signature.toLatin1().constData()));
    return i >= 0 && mo->method(i).methodType() == QMetaMethod::Signal;
}
} // namespace

QuietSignalNames::QuietSignalNames(const QObject* form) : form(form), outer(current) {
    current = this;
    previous = qInstallMessageHandler(&QuietSignalNames::handler);
}

QuietSignalNames::~QuietSignalNames() {
    qInstallMessageHandler(previous);
    current = outer;
}

void QuietSignalNames::handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    QuietSignalNames* self = current;
    if (!self)
        return;
    if (type == QtWarningMsg && msg.startsWith(kPrefix) && is_own_signal(self->form, msg.mid(kPrefix.size())))
        return;
    // Every other message goes on to the handler that was in place before this guard.
    if (self->previous)
        self->previous(type, ctx, msg);
    else
        qt_message_output(type, ctx, msg);
}
} // namespace zm
