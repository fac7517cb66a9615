# Writes the preview page's style sheet and script into a C++ source as string
# constants, at build time:
#   cmake -DSTYLE=page.css -DSCRIPT=page.js -DOUTPUT=page_text.cpp -P embed_page.cmake
# The texts go in byte for byte, as raw string literals; a checkout with
# Windows line ends gives the same page as any other.

function(raw_literal path result)
  file(READ "${path}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(FIND "${text}" ")page\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} holds )page\", which would end its C++ literal")
  endif()
  set(${result} "R\"page(${text})page\"" PARENT_SCOPE)
endfunction()

raw_literal("${STYLE}" style)
raw_literal("${SCRIPT}" script)
file(WRITE "${OUTPUT}"
  "// Generated from ${STYLE} and ${SCRIPT} by embed_page.cmake; edit those.\n"
  "#include \"page_text.h\"\n\n"
  "namespace dravel::view {\n\n"
  "const std::string_view page_style = ${style};\n\n"
  "const std::string_view page_script = ${script};\n\n"
  "}  // namespace dravel::view\n")
