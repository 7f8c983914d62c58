import QtQuick 2.15

// 部门业绩统计: the sales summary in department mode, a department to choose.
SellSumDlg {
    departMode: true
}
