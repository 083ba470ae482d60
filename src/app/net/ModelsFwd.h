#pragma once

// The models of the server's replies, declared only: a header that names
// them in its functions includes this, and a file that reads them includes
// the model's own header.
class AccInfo;
class AddCustomerResponse;
class BookDefaults;
class CatItem;
class CustRow;
class DailyIncomeMetrics;
class DailyMoveRow;
class DashboardMetrics;
class EntryAccountRow;
class EssentialsInfo;
class ItemCatRow;
class ItemPriceRow;
class LedgerResponse;
class LoginResponse;
class MatUnitRow;
class OkResponse;
class OpenInvoicesResult;
class PartyRow;
class PingResponse;
class PosItem;
class PrintReportsInfo;
class RatePriceRow;
class ResetAccounts;
class ReturnLineRow;
class SaveResponse;
class SerialDashRow;
class SerialReportRow;
class SourceInvoiceRow;
class SrvProfileResp;
class SrvVisitDataResp;
class SrvVisitRow;
class SrvVisitsResp;
class StockBalRow;
struct StoreItem;
class TransferBookInfo;
class TransferDoc;
class TransferRow;
class TransferUsersInfo;
class UnitCodeItem;
class UnitScanItem;
class VisitRow;
class WaSendResponse;
