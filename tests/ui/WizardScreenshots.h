// The wizard windows of the screenshot program (see Screenshots.cpp).
#pragma once
#include <QString>

#include <functional>

class QWidget;

namespace velmora {

class TDBObjectFactory;
using TShot = std::function<void(QWidget*, const QString&)>;

// Drives the four wizards over the two connected sides and shoots each step.
void ShootWizards(TDBObjectFactory& source, TDBObjectFactory& dest, const TShot& shot);

} // namespace velmora
