# Values a deployment chooses. Each becomes a cache variable compiled into
# client/app/build_settings_defaults.h; at run time an environment variable of
# the same name overrides it (deployments and tests use that).
# Secret entries are never logged, shown or written into a report.

set(ULMIRA_BUILD_SETTINGS "")
macro(ulmira_setting name default secret doc)
  set(${name} "${default}" CACHE STRING "${doc}")
  list(APPEND ULMIRA_BUILD_SETTINGS "${name}|${secret}")
endmacro()

ulmira_setting(ULMIRA_DEFAULT_CENTRAL_HOST "relvane.ulmira.local" 0
  "Central server host used when the first server address is empty")
ulmira_setting(ULMIRA_TRANSPORT_USER "ulmira-tablet" 1
  "Transport user name every client connection presents to the application server")
ulmira_setting(ULMIRA_TRANSPORT_PASSWORD "Gr33nh0use-Transport" 1
  "Transport password every client connection presents to the application server")
ulmira_setting(ULMIRA_SETTINGS_KEY "Ulm1ra-T4blet-S3ttings-K3y-2019!" 1
  "Settings cipher key: exactly 32 printable ASCII characters")
ulmira_setting(ULMIRA_MENU_CLIENT_ADDRESS "192.168.1.100" 0
  "Client address text sent when the menu connection renews an expired session")
ulmira_setting(ULMIRA_SUPPORT_EMAIL "support@ulmira.local" 0
  "Support e-mail address shown in the error report dialog")
ulmira_setting(ULMIRA_SUPPORT_PHONE "+1 555 0100" 0
  "Support telephone number shown in the error report dialog")
ulmira_setting(ULMIRA_REPORT_SENDER "bugs@ulmira.local" 0
  "Sender address of mailed error reports")
ulmira_setting(ULMIRA_REPORT_RECIPIENT "errors@ulmira.local" 0
  "Recipient address of mailed error reports")
ulmira_setting(ULMIRA_SMTP_URL "smtp://127.0.0.1:25" 0
  "Mail relay for error reports (smtp:// or smtps://)")
ulmira_setting(ULMIRA_SMTP_USER "" 0
  "Login at the mail relay (empty: the relay takes reports without one)")
ulmira_setting(ULMIRA_SMTP_PASSWORD "" 1
  "Password of the mail relay login")
ulmira_setting(ULMIRA_REPORT_DIR "" 0
  "Folder of error report files (empty: reports in the application data folder)")
ulmira_setting(ULMIRA_WEB_URL "https://www.ulmira.local" 0
  "Maker's web server publishing the version files and the central server list")
ulmira_setting(ULMIRA_WEB_CA_BUNDLE "" 0
  "CA bundle trusted for the maker's web server (empty: the system's)")
ulmira_setting(ULMIRA_GEOIP_URL "http://geoip.ulmira.local/json" 0
  "IP geolocation endpoint (plain HTTP GET answering a flat JSON object)")
ulmira_setting(ULMIRA_KEYBOARD_PROGRAM "onboard" 0
  "On-screen keyboard program started by the keyboard buttons")
ulmira_setting(ULMIRA_CAMERA_PROGRAM "cheese" 0
  "Camera program started by the photo capture")
ulmira_setting(ULMIRA_CAMERA_FOLDER "" 0
  "Folder the camera program saves pictures into (empty: \"Camera Roll\" in the Pictures folder)")
ulmira_setting(ULMIRA_PHOTO_MEGAPIXELS "12" 0
  "Most megapixels an IPM photo keeps; larger pictures are scaled down when taken")

set(_entries "")
foreach(entry IN LISTS ULMIRA_BUILD_SETTINGS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 secret)
  set(value "${${name}}")
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  if(secret)
    set(secret_bool true)
  else()
    set(secret_bool false)
  endif()
  string(APPEND _entries "    {\"${name}\", \"${value}\", ${secret_bool}},\n")
endforeach()
set(ULMIRA_BUILD_SETTING_ENTRIES "${_entries}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings_defaults.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings_defaults.h @ONLY)
