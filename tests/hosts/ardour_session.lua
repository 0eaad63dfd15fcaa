-- ardour7-lua ardour_session.lua FOLDER NAME: a new session in FOLDER with one stereo track, "Reverb",
-- holding the VST 3 plug-in "Orvex Lumeo" (found in Ardour's scan cache), saved as NAME.ardour.
local folder, name = arg[1], arg[2]
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "Ardour has no dummy audio backend")
assert(AudioEngine:start(false) == 0, "the dummy audio backend did not start")
local session = assert(create_session(folder, name, 48000), "Ardour could not create the session")
local track = session:new_audio_track(2, 2, nil, 1, "Reverb", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local plugin = ARDOUR.LuaAPI.new_plugin(session, "Orvex Lumeo", ARDOUR.PluginType.VST3, "")
assert(not plugin:isnil(), "Ardour does not list the VST 3 plug-in Orvex Lumeo")
assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "Ardour could not insert the plug-in")
session:save_state("", false, false, false, false, false)
close_session()
