# Kelvo's modules: every folder under src/ is one module, built as a library. A module's
# sources include headers only from their own folder and from the modules it uses, listed
# here; a module uses only modules named before it in KELVO_MODULES, so the module graph
# has no cycle. kelvo_use_modules() links a library to what its module uses, and the test
# "module_includes" (CheckModuleIncludes.cmake) holds the sources to the same list.
set(KELVO_MODULES
    Models Terminal AppShell TerminalView Sessions SessionsPane Sidebar HostEditor Snapshot main)

set(KELVO_USES_Models)
set(KELVO_USES_Terminal)
set(KELVO_USES_AppShell)
set(KELVO_USES_TerminalView Terminal)
set(KELVO_USES_Sessions Models Terminal)
set(KELVO_USES_SessionsPane Models Terminal AppShell TerminalView Sessions)
set(KELVO_USES_Sidebar Models AppShell)
set(KELVO_USES_HostEditor Models AppShell)
set(KELVO_USES_Snapshot Models Terminal TerminalView Sessions SessionsPane)
set(KELVO_USES_main
    Models Terminal AppShell TerminalView Sessions SessionsPane Sidebar HostEditor Snapshot)

set(KELVO_LIBRARY_Models kelvo_models)
set(KELVO_LIBRARY_Terminal kelvo_terminal)
set(KELVO_LIBRARY_AppShell kelvo_appshell)
set(KELVO_LIBRARY_TerminalView kelvo_terminalview)
set(KELVO_LIBRARY_Sessions kelvo_sessions)
set(KELVO_LIBRARY_SessionsPane kelvo_sessionspane)
set(KELVO_LIBRARY_Sidebar kelvo_sidebar)
set(KELVO_LIBRARY_HostEditor kelvo_hosteditor)
set(KELVO_LIBRARY_Snapshot kelvo_snapshot)
set(KELVO_LIBRARY_main kelvo_app)

# kelvo_use_modules(<target> <module>): links the target to the libraries of the modules
# that <module> uses.
function(kelvo_use_modules target module)
    foreach(used ${KELVO_USES_${module}})
        target_link_libraries(${target} PUBLIC ${KELVO_LIBRARY_${used}})
    endforeach()
endfunction()
