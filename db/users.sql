-- The logins the programs' default settings name, each with the rights its program needs on
-- `velskar`. An account that is missing is created with an empty password for the loopback
-- address; an account that exists keeps its password and every right it has (on a plant's
-- server 'root'@'127.0.0.1' can be the administrator's own): this file only adds the rights
-- below, it takes none away. Loading it again changes nothing.

-- The network client and the control console: they read everything, and the client hands set
-- points over by inserting into control_vector and deleting its day-old rows.
CREATE USER IF NOT EXISTS 'fnvr_llxcqk'@'127.0.0.1' IDENTIFIED BY '';
GRANT SELECT ON velskar.* TO 'fnvr_llxcqk'@'127.0.0.1';
GRANT INSERT, DELETE ON velskar.control_vector TO 'fnvr_llxcqk'@'127.0.0.1';

-- The reception service: the only writer of the console's state, minutes and log.
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '';
GRANT SELECT ON velskar.* TO 'root'@'127.0.0.1';
GRANT UPDATE ON velskar.puf_state TO 'root'@'127.0.0.1';
GRANT INSERT, UPDATE ON velskar.puf_data TO 'root'@'127.0.0.1';
GRANT INSERT ON velskar.puf_log TO 'root'@'127.0.0.1';
