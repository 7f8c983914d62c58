#pragma once

#include <QString>

class PlanListModel;
class QObject;

// The fee plans of one room ("planType" 1) replace the rows of `plans`, in the venue's order,
// none checked. On a refusal the venue's message is shown, the list stays as it was and the
// result is false. `owner` is the page's view model (the wait may outlive it).
bool loadRoomPlans(QObject *owner, const QString &roomNo, PlanListModel *plans);
