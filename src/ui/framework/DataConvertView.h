#pragma once
// TDataConvertView: the base of the views. A view wraps the controls of one
// area: it fills them, reads them back, validates them and reports a user's
// change to its controller (OnChange). The events it reports are registered
// by name ("cbbSourceTable.OnChange", "btnSelectAll.OnClick"); switching
// events off takes every registered handler off its control (remembered in
// a TNotifyEventMap) and switching them on puts them back, so filling the
// controls from the options raises no change.
//
//   RegisterEvent(ui.cbbLoadType, "OnChange", &QComboBox::currentIndexChanged, [this] { NotifyChange(); });
//   EventsOff(); ui.cbbLoadType->setCurrentIndex(2); EventsOn();   // no change reported
//   if (QString m = view.ValidateInput(); !m.isEmpty()) show(m);   // offending control focused
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QWidget;

namespace velmora {

// Handlers stored by event name ("control.OnChange"), names compared
// without regard to case.
class TNotifyEventMap {
public:
    using THandler = std::function<QMetaObject::Connection()>; // reconnects the handler
    void Add(const QString& name, THandler handler) { FMap[name.toLower()] = std::move(handler); }
    // The stored handler; null when there is none.
    const THandler* Find(const QString& name) const;
    void Clear() { FMap.clear(); }

private:
    std::map<QString, THandler> FMap;
};

class TDataConvertView {
public:
    // form: the page the controls sit on.
    explicit TDataConvertView(QWidget* form = nullptr) : FForm(form) {}
    virtual ~TDataConvertView();
    TDataConvertView(const TDataConvertView&) = delete;
    TDataConvertView& operator=(const TDataConvertView&) = delete;

    QWidget* Form() const { return FForm; }
    // "" when the controls hold valid values, else the message, with the
    // offending control focused.
    virtual QString ValidateInput() { return {}; }

    // Connects `signal` of `control` to `handler` as the event
    // <objectName>.<event>, taken off while events are off.
    template <class C, class Signal, class F>
    void RegisterEvent(C* control, const char* event, Signal signal, F handler) {
        RegisterEventConnector(control, QString::fromLatin1(event), [control, signal, handler] {
            return QObject::connect(control, signal, control, handler);
        });
    }
    void RegisterEventConnector(QObject* control, const QString& event, TNotifyEventMap::THandler connector);
    void EventsOff();
    void EventsOn();
    bool EventsAreOff() const { return FEventsOff; }
    // The registered event names, in order.
    QStringList RegisteredEvents() const;
    // Calls OnChange when set.
    void NotifyChange();

    std::function<void()> OnChange;
    // Shows a message without stopping the user (e.g. a table of a loaded
    // session that is gone).
    std::function<void(const QString&)> Warn;
    // Warn, or a message box when no one listens.
    void ShowWarning(const QString& text) const;
    // Runs a handler of a control's signal: a failure is shown, never thrown
    // through the event loop.
    void Guarded(const std::function<void()>& handler) const;

private:
    struct TEvent {
        QString Name;
        QObject* Control;
        TNotifyEventMap::THandler Connector;
        QMetaObject::Connection Connection;
    };
    QWidget* FForm;
    std::vector<TEvent> FEvents;
    TNotifyEventMap FRemembered;
    bool FEventsOff = false;
};

// Switches a view's events off for a scope.
class TEventsOff {
public:
    explicit TEventsOff(TDataConvertView* view) : FView(view && !view->EventsAreOff() ? view : nullptr) {
        if (FView) FView->EventsOff();
    }
    ~TEventsOff() {
        if (FView) FView->EventsOn();
    }
    TEventsOff(const TEventsOff&) = delete;
    TEventsOff& operator=(const TEventsOff&) = delete;

private:
    TDataConvertView* FView;
};

} // namespace velmora
