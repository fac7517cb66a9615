# Writes the preview page's skeleton, style sheet and script into a C++ source
# as string constants, at build time:
#   cmake -DTEMPLATE=page.html -DSTYLE=page.css -DSCRIPT=page.js
#         -DOUTPUT=page_text.cpp -P embed_page.cmake
# The style sheet and the script go in byte for byte, as raw string literals;
# a checkout with Windows line ends gives the same page as any other. The
# skeleton loses its notes (lines that start with "{{!" and end with "}}") and
# the line ends before its indented lines, so that it can be read as markup
# and still give the page its bytes.

function(text_of path result)
  file(READ "${path}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

function(raw_literal path text result)
  string(FIND "${text}" ")page\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} holds )page\", which would end its C++ literal")
  endif()
  set(${result} "R\"page(${text})page\"" PARENT_SCOPE)
endfunction()

text_of("${TEMPLATE}" skeleton)
# A line before the first makes the first line's note like any other's.
string(REGEX REPLACE "\n{{![^}]*}}" "" skeleton "\n${skeleton}")
string(REGEX REPLACE "\n +" "" skeleton "${skeleton}")
string(SUBSTRING "${skeleton}" 1 -1 skeleton)
string(FIND "${skeleton}" "{{!" note)
string(FIND "${skeleton}" "{{data}}" first_data)
string(FIND "${skeleton}" "{{data}}" last_data REVERSE)
if(NOT note EQUAL -1 OR first_data EQUAL -1 OR NOT first_data EQUAL last_data)
  message(FATAL_ERROR "${TEMPLATE}: a note that is not a line of its own, or not one {{data}}")
endif()
raw_literal("${TEMPLATE}" "${skeleton}" skeleton)
text_of("${STYLE}" style)
raw_literal("${STYLE}" "${style}" style)
text_of("${SCRIPT}" script)
raw_literal("${SCRIPT}" "${script}" script)
file(WRITE "${OUTPUT}"
  "// Generated from ${TEMPLATE}, ${STYLE} and ${SCRIPT} by embed_page.cmake; edit those.\n"
  "#include \"page_text.h\"\n\n"
  "namespace dravel::view {\n\n"
  "const std::string_view page_template = ${skeleton};\n\n"
  "const std::string_view page_style = ${style};\n\n"
  "const std::string_view page_script = ${script};\n\n"
  "}  // namespace dravel::view\n")
