# Puts the page's style, its script, its two workers and the two programs' modules
# into page.html, in the places it marks, as one file that needs nothing else.
# Scripts go inside <script> elements, so "</" is written "<\/" in them, which
# means the same in every place a script can hold it (a string, a pattern, a comment).
function(read_script path variable)
  file(READ ${path} text)
  string(REPLACE "</" "<\\/" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${PAGE_DIR}/page.html page)
file(READ ${PAGE_DIR}/page.css style)
read_script(${PAGE_DIR}/page.js page_script)
read_script(${PAGE_DIR}/tool_worker.js tool_worker)
read_script(${PAGE_DIR}/export_worker.js export_worker)
read_script(${TOOL_JS} tool_module)
read_script(${EXPORT_JS} export_module)

# The places are marked @STYLE@ and so on, in this order; each is looked for in the
# page's own text after the one before, never in what was put in.
set(rest "${page}")
set(page "")
foreach(part style page_script tool_worker export_worker tool_module export_module)
  string(TOUPPER ${part} mark)
  string(FIND "${rest}" "@${mark}@" at)
  if(at LESS 0)
    message(FATAL_ERROR "page.html has no @${mark}@ after the marks before it")
  endif()
  string(LENGTH "@${mark}@" mark_length)
  string(SUBSTRING "${rest}" 0 ${at} before)
  math(EXPR after_at "${at} + ${mark_length}")
  string(SUBSTRING "${rest}" ${after_at} -1 rest)
  string(APPEND page "${before}${${part}}")
endforeach()
string(APPEND page "${rest}")
file(WRITE ${OUTPUT}.part "${page}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
