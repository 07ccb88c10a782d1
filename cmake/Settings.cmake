# Build-time settings, compiled into the program (see core/Config/BuildSettings.h).
# Tests and the sample backend override the outside addresses through environment
# variables (YESTERMAP_ARCHIVE_URL, YESTERMAP_MAP_STYLE_URL, YESTERMAP_PLACES_URL,
# YESTERMAP_DATABASE_URL, YESTERMAP_FUNCTIONS_URL, YESTERMAP_FUNCTIONS_REGION,
# YESTERMAP_PUSH_GATEWAY_URL, YESTERMAP_GEOCODER_URL).
set(YM_ARCHIVE_BASE_URL "https://pastvu.com" CACHE STRING "Archive base address, no trailing slash")
set(YM_ARCHIVE_API_PATH "api2" CACHE STRING "Archive API path")
# The map's style: OpenFreeMap's "liberty" street style (https://openfreemap.org), vector tiles of
# OpenStreetMap data in the OpenMapTiles schema, public and free of keys and registration; its
# terms (https://openfreemap.org/tos/) allow use by any app, commercial or not, asking for the
# attribution its sources carry ("OpenFreeMap (c) OpenMapTiles Data from OpenStreetMap"), which the
# map shows through its attribution control. The built-in basemap is drawn under any fetched
# style, so offline the map still shows land and sea. "builtin:basemap" shows only that.
set(YM_MAP_STYLE_URL "https://tiles.openfreemap.org/styles/liberty" CACHE STRING "Map style address")
# Named with the program's version in the User-Agent of the map's requests
# ("Yestermap/<version> (+<address>)"), so that tile servers can reach the program's makers.
set(YM_PROJECT_URL "https://yestermap.app" CACHE STRING "The project's address, named to the map's tile servers")
set(YM_MAPS_API_KEY "" CACHE STRING "Maps and places API key")
set(YM_PLACES_BASE_URL "https://places.googleapis.com" CACHE STRING "Place search base address")
set(YM_GEOCODER_BASE_URL "https://maps.googleapis.com" CACHE STRING "Reverse geocoding base address")
set(YM_BACKEND_PROJECT_ID "yestermap-dev" CACHE STRING "Mobile backend project id")
set(YM_BACKEND_API_KEY "" CACHE STRING "Mobile backend API key")
set(YM_BACKEND_APP_ID "1:000000000000:desktop:0000000000000000" CACHE STRING "Mobile backend app id")
set(YM_BACKEND_SENDER_ID "000000000000" CACHE STRING "Mobile backend messaging sender id")
set(YM_DATABASE_URL "https://firestore.googleapis.com" CACHE STRING "Document database root address")
set(YM_FUNCTIONS_URL "https://{region}-{project}.cloudfunctions.net/{name}"
  CACHE STRING "Callable function address; {region}, {project} and {name} are filled in")
set(YM_FUNCTIONS_REGION "us-central1" CACHE STRING "Region of the callable functions")
set(YM_PUSH_GATEWAY_URL "http://127.0.0.1:8080/push" CACHE STRING "Push gateway root address")
set(YM_TOKEN_UPDATE_ERROR_DOMAIN "app.yestermap.token" CACHE STRING "Error domain of a failed token update")
# The memory the program's caches may hold together, in MiB; the start-up splits it between
# them by the window's size (see app/MemoryBudget.h). YESTERMAP_MEMORY_BUDGET_MIB overrides it.
set(YM_MEMORY_BUDGET_MIB "256" CACHE STRING "Memory budget of the program's caches, MiB")
