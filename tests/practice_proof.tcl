# Drives the running game through Tk's send, as a player would: a puzzle solved with winning
# moves, one failed with a move that does not win, a game lost with a mistake that then shows in
# "My mistakes", and the record window's strip and chart read against the record file. Every position is judged by the plain search of practice_proof_brute.tcl, never by the game.
#
#   wish practice_proof.tcl RUN_DIR [SHOT_DIR]
# RUN_DIR holds the game's files; SHOT_DIR, when given, gets the screenshots.
wm withdraw .
source [file join [file dirname [info script]] practice_proof_brute.tcl]

set run [lindex $argv 0]
set shots [lindex $argv 1]
set failures 0
set checks 0

proc check {ok what} {
    incr ::checks
    if {$ok} { puts "ok: $what" } else { puts "FAIL: $what"; incr ::failures }
}
proc game {script} { send -- $::app $script }
proc pause {ms} { after $ms {set ::_tick 1}; vwait ::_tick }
# Polls `condition` (a script run here) every 50 ms for up to `ms`; true when it held.
proc wait_for {condition ms} {
    set until [expr {[clock milliseconds] + $ms}]
    while {[clock milliseconds] < $until} {
        if {[uplevel #0 $condition]} { return 1 }
        pause 50
    }
    return 0
}

# The game's interpreter, once it is up.
set app ""
wait_for {
    foreach name [winfo interps] { if {[string match tolvane-u* $name]} { set ::app $name } }
    expr {$::app ne ""}
} 20000
if {$app eq ""} { puts "FAIL: the game did not start"; exit 1 }
# Message boxes answer from a list (then "no"), and are counted.
game {
    set ::mb_answers {}
    set ::mb_titles {}
    proc tk_messageBox args {
        lappend ::mb_titles [dict get $args -title]
        set a [lindex $::mb_answers 0]
        set ::mb_answers [lrange $::mb_answers 1 end]
        if {$a eq ""} { set a no }
        return $a
    }
}
# The menu bar is made anew at each change of language.
proc menu_index {label} {
    set ::menu [game {. cget -menu}]
    for {set i 0} {$i <= [game [list $::menu index end]]} {incr i} {
        if {[game [list $::menu entrycget $i -label]] eq $label} { return $i }
    }
    return -1
}
proc open_menu {label} {
    set i [menu_index $label]
    check [expr {$i >= 0}] "the menu has \"$label\""
    game [list $::menu invoke $i]
}
proc shot {name} {
    if {$::shots eq ""} return
    pause 300
    exec import -window root [file join $::shots $name]
}

# --- The practice window
proc practice {} {
    foreach w [game {winfo children .}] { if {[string match .practice* $w]} { return $w } }
    return ""
}
proc ptext {part} { game [list [practice].frame.$part cget -text] }
proc button_of {k} { return "[practice].frame.board.board.n$k" }
proc grid_size {} { llength [game [list winfo children [practice].frame.board.board]] }
# The position on the practice board: the numbers played (as a mask) and the last one, read
# from the board and the prompt ("... after 16." / "... first move.").
proc position {} {
    set n [grid_size]
    set mask 0
    for {set k 1} {$k <= $n} {incr k} {
        if {[string match *Played* [game [list [button_of $k] cget -style]]]} {
            set mask [expr {$mask | (1 << $k)}]
        }
    }
    set last 0
    regexp {(\d+)\.$} [ptext prompt] -> last
    return [list $n $mask $last]
}
proc asking {} { string match "Find the winning*" [ptext prompt] }
proc press {k} { game [list [button_of $k] invoke] }
# The legal moves that do not win, 1 (which always loses) last.
proc not_winning {n mask last} {
    set winning [brute::winning $n $mask $last]
    set out {}
    foreach k [brute::legal $n $mask $last] { if {$k ni $winning && $k != 1} { lappend out $k } }
    if {1 in [brute::legal $n $mask $last] && 1 ni $winning} { lappend out 1 }
    return $out
}

# Plays winning moves until the puzzle is solved; each computer answer must leave a win.
proc solve_puzzle {what {first_by_keys 0}} {
    for {set step 1} {$step <= 50} {incr step} {
        if {![asking]} { check 0 "$what: a position is asked"; return 0 }
        lassign [position] n mask last
        set winning [brute::winning $n $mask $last]
        set legal [brute::legal $n $mask $last]
        if {$step == 1} {
            check [expr {[llength $winning] > 0}] "$what: the position is won for the player"
            check [expr {[llength $winning] < [llength $legal]}] \
                "$what: some legal move does not win ([llength $winning] of [llength $legal] win)"
        } else {
            check [expr {[llength $winning] > 0}] "$what: the computer's answer $last leaves the player a win"
        }
        set move [lindex $winning 0]
        if {$first_by_keys && $step == 1} {
            # Typed, as on the keyboard.
            game [list focus -force [practice]]
            exec xdotool type --delay 50 $move
            exec xdotool key Return
        } else {
            press $move
        }
        wait_for {
            set ::status [ptext status]
            expr {[string match "✓ Solved*" $::status] || ([asking] && [string match "✓*answered*" $::status])}
        } 10000
        set status $::status
        if {[string match "✓ Solved*" $status]} {
            check 1 "$what: solved after $step winning moves"
            return $step
        }
        check [string match "✓ $move wins*" $status] "$what: $move wins and the computer answers ($status)"
    }
    check 0 "$what: solved"
}

open_menu Puzzles
check [wait_for {expr {[practice] ne "" && [asking]}} 20000] "a puzzle comes up"
check [string match "Puzzle · board 20 · Easy" [ptext heading]] "heading: [ptext heading]"
check [string match "Solved in a row: 0 *" [ptext streak]] "no streak yet: [ptext streak]"
solve_puzzle "first puzzle" 1
check [string match "Solved in a row: 1 · best on this board: 1" [ptext streak]] "streak 1: [ptext streak]"
shot puzzle-solved-en.png

# The next puzzle, one grade harder after the success, failed with a move that does not win.
game [list [practice].frame.buttons.next invoke]
check [wait_for {asking} 20000] "the next puzzle comes up"
check [string match "* · Medium" [ptext heading]] "one grade harder: [ptext heading]"
lassign [position] n mask last
set winning [brute::winning $n $mask $last]
set losing [not_winning $n $mask $last]
check [expr {[llength $losing] > 0}] "a move that does not win exists"
press [lindex $losing 0]
check [wait_for {string match "✗*" [ptext status]} 5000] "failed: [ptext status]"
set lit {}
for {set k 1} {$k <= $n} {incr k} {
    if {[string match *Hint* [game [list [button_of $k] cget -style]]]} { lappend lit $k }
}
check [expr {$lit eq $winning}] "the winning moves are shown: lit {$lit}, by the plain search {$winning}"
check [string match "Solved in a row: 0 · best on this board: 1" [ptext streak]] "streak back to 0: [ptext streak]"
shot puzzle-failed-en.png
# Escape closes the window.
game [list event generate [practice] <KeyPress-Escape>]
check [wait_for {expr {[practice] eq ""}} 3000] "Escape closes the practice window"

# The same board in German.
game {set ::tolvane::lang_var Deutsch; event generate .main.config.lang.combo <<ComboboxSelected>>}
open_menu Rätsel
check [wait_for {expr {[practice] ne "" && [string match "Finde*" [ptext prompt]]}} 20000] "ein Rätsel"
check [string match "Rätsel · Feld 20 · Leicht" [ptext heading]] "German heading, back to the easiest after the failure: [ptext heading]"
# Failed in German too, for the picture of the winning moves shown.
lassign [position] n mask last
set winning [brute::winning $n $mask $last]
press [lindex [not_winning $n $mask $last] 0]
check [wait_for {string match "✗ * gewinnt nicht. Die Gewinnzüge: *" [ptext status]} 5000] \
    "gescheitert: [ptext status]"
shot puzzle-de.png
game [list [practice].frame.buttons.close invoke]
game {set ::tolvane::lang_var English; event generate .main.config.lang.combo <<ComboboxSelected>>}

# --- A game with a mistake. The computer opens the first game and wins it (the player is lost
# from its first move on: no mistake there); the player opens the second with 14, the one
# first move that gives the win away, and plays on until the game is lost.
proc main_position {} {
    set mask 0
    set n 20
    for {set k 1} {$k <= $n} {incr k} {
        if {[string match *Played* [game [list .main.grid.board.n$k cget -style]]]} {
            set mask [expr {$mask | (1 << $k)}]
        }
    }
    set last 0
    regexp {(\d+)$} [game {.main.info cget -text}] -> last
    return [list $n $mask $last]
}
proc game_over {} { expr {![game {.main.actions.new_game instate disabled}]} }
proc play_game {first} {
    game {.main.actions.new_game invoke}
    set moves 0
    while {1} {
        wait_for {expr {[game_over] || [game {.main.turn cget -text}] eq "Your turn!"}} 30000
        if {[game_over]} break
        lassign [main_position] n mask last
        if {$first eq "win"} {
            set move [lindex [brute::winning $n $mask $last] 0]
        } elseif {$moves == 0 && $first ne ""} {
            set move $first
        } else {
            set move [lindex [brute::legal $n $mask $last] 0]
        }
        game [list .main.grid.board.n$move invoke]
        incr moves
        wait_for {expr {[game_over] || [game {.main.turn cget -text}] ne "Your turn!"}} 5000
    }
    return $moves
}
play_game ""
check [game_over] "the first game ended"
check [wait_for {expr {[llength [game {set ::mb_titles}]] == 1}} 5000] "its result is told"
play_game 14
check [game_over] "the second game, opened with 14, ended"
check [wait_for {expr {[llength [game {set ::mb_titles}]] == 2}} 5000] "its result is told: [game {set ::mb_titles}]"

open_menu "My mistakes"
check [wait_for {expr {[practice] ne "" && [asking]}} 20000] "a mistake comes up"
check [string match "Mistake 1 of * · board 20 · game of *" [ptext heading]] "heading: [ptext heading]"
check [expr {[ptext prompt] eq "Find the winning first move."}] "the mistake's position, before 14: [ptext prompt]"
lassign [position] n mask last
check [expr {$mask == 0 && $last == 0}] "nothing played on the board"
shot mistakes-en.png
solve_puzzle "the mistake"
game [list [practice].frame.buttons.close invoke]

# --- Two more games, the last one won with the plain search's moves, then the record window's
# strip and chart against the record file.
play_game ""
check [wait_for {expr {[llength [game {set ::mb_titles}]] == 3}} 5000] "the third game ended"
play_game win
check [wait_for {expr {[llength [game {set ::mb_titles}]] == 4}} 5000] \
    "the fourth game, played with winning moves, ended: [lindex [game {set ::mb_titles}] end]"

proc read_file {name} {
    set f [open [file join $::run $name]]
    fconfigure $f -encoding utf-8
    set text [read $f]
    close $f
    return $text
}
# The games of board 20 in the file, oldest first: {level result} each.
proc board20_games {} {
    set games {}
    foreach {- board level result} [regexp -all -inline \
            {\["[^"]+",(\d+),(\d+),"(?:human|computer)","(win|loss)"} [read_file tolvane_record.json]] {
        if {$board == 20} { lappend games [list $level $result] }
    }
    return $games
}
proc record_window {} {
    foreach w [game {winfo children .}] { if {[string match .record* $w]} { set found $w } }
    return [expr {[info exists found] ? $found : ""}]
}
proc check_record_window {what} {
    set games [board20_games]
    check [expr {[llength $games] == 4}] "$what: the file has the four games of board 20"
    set w [record_window]
    set strip $w.frame.board.strip
    set chart $w.frame.board.chart
    # The strip: a mark a game, green for a win and red for a loss, in the file's order.
    set marks {}
    foreach item [game [list $strip find all]] {
        if {[game [list $strip type $item]] eq "rectangle"} {
            lappend marks [expr {[game [list $strip itemcget $item -fill]] eq "#27AE60" ? "win" : "loss"}]
        }
    }
    set results [lmap g $games {lindex $g 1}]
    check [expr {$marks eq $results}] "$what: the strip {$marks} is the file's {$results}"
    # The chart: level 4's one group of games, its point at the file's win rate.
    set wins [llength [lsearch -all $results win]]
    set scale [expr {[game [list winfo reqheight $chart]] / 190.0}]
    set top [expr {10 * $scale}]
    set bottom [expr {168 * $scale}]
    set want [expr {$bottom - ($bottom - $top) * $wins / double([llength $results])}]
    set ys {}
    foreach item [game [list $chart find all]] {
        if {[game [list $chart type $item]] eq "oval"} {
            lassign [game [list $chart coords $item]] x0 y0 x1 y1
            lappend ys [expr {($y0 + $y1) / 2.0}]
        }
    }
    set near 0
    foreach y $ys { if {abs($y - $want) <= 1.5} { set near 1 } }
    check $near "$what: the chart has level 4's point at $wins of [llength $results] won (y $want), points at {$ys}"
    set legend 0
    foreach item [game [list $chart find all]] {
        if {[game [list $chart type $item]] eq "text" && [string match "* 4" [game [list $chart itemcget $item -text]]]} {
            set legend 1
        }
    }
    check $legend "$what: the chart's legend names level 4"
}
open_menu "My record"
check [wait_for {expr {[record_window] ne ""}} 5000] "the record window opens"
check_record_window "record window"
shot record-en.png
game [list destroy [record_window]]
game {set ::tolvane::lang_var Deutsch; event generate .main.config.lang.combo <<ComboboxSelected>>}
open_menu "Meine Bilanz"
check [wait_for {expr {[record_window] ne ""}} 5000] "das Bilanzfenster"
check_record_window "Bilanzfenster"
shot record-de.png
game [list destroy [record_window]]

# What the files kept: the three puzzle results with their grades, the streak, the four games, and the
# mistake, solved once (a second success in a row would take it out).
set record [read_file tolvane_record.json]
check [regexp {"puzzle_list": \[\s*\["[^"]+",20,1,"solved"\],\s*\["[^"]+",20,2,"failed"\],\s*\["[^"]+",20,1,"failed"\]\s*\]} $record] \
    "the record lists the solved puzzle (easy) and the failed ones (medium, then easy)"
check [regexp {"puzzle_streaks": \{\s*"20": \{\s*"streak": 0,\s*"best": 1\s*\}} $record] \
    "the record keeps board 20's streak 0 and best 1"
check [regexp {"game_list": \[\s*\[[^]]*"computer","loss"[^]]*\],\s*\[[^]]*"human","loss"[^]]*\],\s*\[[^]]*"computer","loss"[^]]*\],\s*\[[^]]*"human","win"[^]]*\]\s*\]} $record] \
    "the record lists the four games, the last one won"
set mistakes [read_file tolvane_mistakes.json]
check [regexp {"mistakes": \[\s*\{"board":20,"moves":\[\],[^\}]*"solved_in_row":1\}\s*\]} $mistakes] \
    "the set holds the one mistake, solved once"
puts "$checks checks, $failures failed"
puts "[expr {$checks - $failures}] passed, $failures failed"
exit [expr {$failures > 0}]
