# The fuzz targets: fuzz/fuzz_<name>.cpp, each a libFuzzer harness
# (LLVMFuzzerTestOneInput) with its seed corpus in corpus/<name>/ and the
# inputs that once found a fault in regressions/<name>/. Both folders are
# run by the GoogleTest suite (fuzz/regress.cmake) and by the fuzz tree
# (fuzz/CMakeLists.txt, scripts/phone.sh fuzz).
#
# Per target: FUZZ_<name>_LIBS (library targets), FUZZ_<name>_SOURCES
# (extra sources, relative to the project folder), FUZZ_<name>_INCLUDES.
set(PHONE_FUZZ_TARGETS
  xml_file xml_markup ini autop_code contact_files contact_import
  remote_page hosted_page csta remote_control http_answer zone_file
  dsskey_keyfile dsskey_keylist dsskey_blflist dsskey_setting regex calllog_documents language_file super_search_sources
  text_messages menu_files ipcamera_file xmlbrowser_document xmlbrowser_objects xmlbrowser_menus xmlbrowser_forms
  xmlbrowser_config_file
  redirect_url check_format zintor_image)

set(FUZZ_xml_file_LIBS qyx)
set(FUZZ_xml_markup_LIBS qyx)
set(FUZZ_ini_LIBS qyx)
set(FUZZ_regex_LIBS qyx)
set(FUZZ_language_file_LIBS Glavin qyx)
set(FUZZ_check_format_LIBS Glavin qyx)
set(FUZZ_zintor_image_LIBS zintor qyx)
set(FUZZ_autop_code_LIBS Sorvel qyx)
set(FUZZ_contact_files_LIBS directory qyx)
set(FUZZ_contact_files_SOURCES Directory/tests/service_double.cpp)
set(FUZZ_contact_files_INCLUDES Directory/tests Directory/src)
set(FUZZ_contact_import_LIBS directory ressic qyx)
set(FUZZ_contact_import_SOURCES Directory/tests/service_double.cpp)
set(FUZZ_contact_import_INCLUDES Directory/tests Directory/src)
set(FUZZ_remote_page_LIBS directory qyx qyxmsghandler)
set(FUZZ_hosted_page_LIBS directory qyx)
set(FUZZ_csta_LIBS Sorvel qyx)
set(FUZZ_remote_control_LIBS actionurl velmora qyx)
set(FUZZ_http_answer_LIBS taskaction qyx)
set(FUZZ_zone_file_LIBS setting qyx)
set(FUZZ_text_messages_LIBS setting qyx)
set(FUZZ_ipcamera_file_LIBS setting qyx)
set(FUZZ_dsskey_keyfile_LIBS dsskey qyx)
set(FUZZ_dsskey_keylist_LIBS dsskey qyx)
set(FUZZ_dsskey_blflist_LIBS dsskey qyx)
set(FUZZ_dsskey_setting_LIBS setting dsskey qyx)
set(FUZZ_calllog_documents_LIBS calllog qyx)
set(FUZZ_calllog_documents_INCLUDES CallLog/src)
set(FUZZ_super_search_sources_LIBS supersearch qyx)
set(FUZZ_menu_files_LIBS menu qyx)
set(FUZZ_redirect_url_LIBS Olvane olvaneui ondrel prelvin qyx)
set(FUZZ_xmlbrowser_document_LIBS xmlbrowser qyx)
set(FUZZ_xmlbrowser_objects_LIBS xmlbrowser qyx)
set(FUZZ_xmlbrowser_menus_LIBS xmlbrowser qyx)
set(FUZZ_xmlbrowser_forms_LIBS xmlbrowser dsskey qyx)
set(FUZZ_xmlbrowser_config_file_LIBS xmlbrowser dsskey qyx)

# phone_fuzz_parts(NAME SOURCES_VAR LIBS_VAR): the target's extra sources as
# full paths, and its libraries that this tree builds with the host
# program's functions from the recording stand-in (velmora).
function(phone_fuzz_parts name sources_var libs_var)
  set(extra)
  foreach(s ${FUZZ_${name}_SOURCES})
    list(APPEND extra ${CMAKE_SOURCE_DIR}/${s})
  endforeach()
  set(libs)
  foreach(l ${FUZZ_${name}_LIBS} velmora)
    if(TARGET ${l})
      list(APPEND libs ${l})
    endif()
  endforeach()
  set(${sources_var} ${extra} PARENT_SCOPE)
  set(${libs_var} ${libs} PARENT_SCOPE)
endfunction()

# phone_fuzz_includes(TARGET NAME): fuzz/ and the target's include folders.
set(PHONE_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
function(phone_fuzz_includes target name)
  target_include_directories(${target} PRIVATE ${PHONE_FUZZ_DIR})
  foreach(i ${FUZZ_${name}_INCLUDES})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/${i})
  endforeach()
endfunction()
