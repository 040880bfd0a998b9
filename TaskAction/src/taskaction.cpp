/*
 * Defines CTaskAction's defaulted constructor and destructor in this one translation unit.
 */
#include "TaskAction/taskaction.h"

namespace NS_TA {

CTaskAction::CTaskAction() = default;
CTaskAction::~CTaskAction() = default;

}  // namespace NS_TA
