/*
 * Implements event switching for views. Each registered event keeps a connector that can reconnect
 * its handler. EventsOff disconnects every event and remembers its connector by lower-cased name,
 * and EventsOn reconnects those it finds. Warnings go to Warn or, with no listener, to a message
 * box. Guarded turns a handler's exception into a warning.
 */
#include "ui/framework/DataConvertView.h"

#include <QMessageBox>
#include <QStringList>
#include <QWidget>

namespace velmora {

const TNotifyEventMap::THandler* TNotifyEventMap::Find(const QString& name) const {
    auto it = FMap.find(name.toLower());
    return it == FMap.end() ? nullptr : &it->second;
}

TDataConvertView::~TDataConvertView() {
    // The controls may outlive the view: no handler may reach it afterwards.
    for (TEvent& e : FEvents)
        QObject::disconnect(e.Connection);
}

void TDataConvertView::RegisterEventConnector(QObject* control, const QString& event,
                                              TNotifyEventMap::THandler connector) {
    TEvent e{control->objectName() + "." + event, control, std::move(connector), {}};
    // An event registered while events are off is not connected yet but remembered, so the next
    // EventsOn connects it together with the rest.
    if (!FEventsOff)
        e.Connection = e.Connector();
    else
        FRemembered.Add(e.Name, e.Connector);
    FEvents.push_back(std::move(e));
}

void TDataConvertView::EventsOff() {
    // Repeated calls do nothing, so connectors are not remembered twice.
    if (FEventsOff) return;
    FEventsOff = true;
    for (TEvent& e : FEvents) {
        FRemembered.Add(e.Name, e.Connector);
        QObject::disconnect(e.Connection);
        e.Connection = {};
    }
}

void TDataConvertView::EventsOn() {
    if (!FEventsOff) return;
    FEventsOff = false;
    for (TEvent& e : FEvents)
        if (const TNotifyEventMap::THandler* h = FRemembered.Find(e.Name)) e.Connection = (*h)();
    // The remembered handlers are cleared, so the next EventsOff starts from an empty map.
    FRemembered.Clear();
}

QStringList TDataConvertView::RegisteredEvents() const {
    QStringList names;
    for (const TEvent& e : FEvents)
        names << e.Name;
    return names;
}

void TDataConvertView::NotifyChange() {
    if (OnChange) OnChange();
}

void TDataConvertView::ShowWarning(const QString& text) const {
    if (Warn)
        Warn(text);
    else
        QMessageBox::warning(FForm, "Velmora", text);
}

void TDataConvertView::Guarded(const std::function<void()>& handler) const {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowWarning(QString::fromUtf8(e.what()));
    }
}

} // namespace velmora
