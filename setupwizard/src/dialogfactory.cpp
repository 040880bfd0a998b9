/*
 * Keeps one process-wide registry from class name to creator function, so that a page can be made
 * from its name alone. A class has to be registered before it is created, since an unknown name
 * gives null; the order list keeps the sequence of first registration, which the sorted map
 * cannot.
 */
#include "setupwizard/dialogfactory.h"

#include <algorithm>

#include "qyx/trace.h"

namespace {

struct Registry {
  std::map<std::string, DialogCreateFunc> creators;
  std::vector<std::string> order;
};

Registry& Reg() {
  static Registry registry;
  return registry;
}

}  // namespace

CBaseDialog::CBaseDialog(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("CBaseDialog")); }

CBaseDialog::~CBaseDialog() = default;

bool CDialogFactory::RegisterDialog(const std::string& name, CBaseDialog* (*create)()) {
  if (name.empty() || create == nullptr) {
    qyxTrace(1, "CDialogFactory::RegisterDialog refused [%s]", name.c_str());
    return false;
  }
  Registry& r = Reg();
  // A name registered again gets the new creator but keeps its old place, so the order list holds
  // no duplicates.
  if (r.creators.find(name) == r.creators.end()) r.order.push_back(name);
  r.creators[name] = create;
  return true;
}

CBaseDialog* CDialogFactory::CreateDialog(const std::string& name) {
  Registry& r = Reg();
  auto it = r.creators.find(name);
  if (it == r.creators.end()) {
    qyxTrace(1, "CDialogFactory::CreateDialog no class [%s]", name.c_str());
    return nullptr;
  }
  return it->second();
}

std::vector<std::string> CDialogFactory::RegisteredNames() { return Reg().order; }

void CDialogFactory::Clear() {
  Reg().creators.clear();
  Reg().order.clear();
}
