# Writes the service worker with its cache named after a hash of every file it serves.
set(files index.html manifest.webmanifest pimbo.js pimbo.wasm pimbo.data icons/icon-180.png icons/icon-192.png
          icons/icon-512.png)
set(all "")
foreach(f ${files})
  file(SHA256 ${DIR}/${f} h)
  string(APPEND all "${h}")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 version)
file(READ ${IN} text)
string(REPLACE "@PIMBO_CACHE_VERSION@" "${version}" text "${text}")
file(WRITE ${OUT} "${text}")
