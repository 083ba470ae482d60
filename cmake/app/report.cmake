# QR codes of printed documents (ZATCA invoices and report designs).
pkg_check_modules(QRCODEGEN REQUIRED IMPORTED_TARGET qrcodegencpp)
target_link_libraries(app PUBLIC PkgConfig::QRCODEGEN)
